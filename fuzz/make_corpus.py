#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/): a few small, valid inputs of each
kind, taken from the demo book or written here. Run from the repository root; the output is
committed."""
import base64, json, os, shutil, struct, subprocess, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    os.makedirs(os.path.join(OUT, target), exist_ok=True)
    if isinstance(data, (dict, list)):
        data = json.dumps(data, separators=(",", ":"))
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(OUT, target, name), "wb") as f:
        f.write(data)


def copy(target, name, source):
    with open(os.path.join(ROOT, source), "rb") as f:
        put(target, name, f.read())


def png(width, height):
    rows = b"".join(b"\x00" + bytes((x * 37 + y * 11) & 255 for x in range(width)) for y in range(height))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def fnv1a(data):
    h = 1469598103934665603
    for c in data:
        h = ((h ^ c) * 1099511628211) & 0xffffffffffffffff
    return h


shutil.rmtree(OUT, ignore_errors=True)

# Scenes: the demo's small scene, and objects with a field of every kind of the fuzzers' probe.
copy("scene", "experiences.json", "content/demo/scenes/ExperiencesDemo.scene.json")
probe = {"objects": [
    {"id": "a", "name": "A", "tag": "Target", "layer": 5, "active": True,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Probe", "id": "pa", "fields": {
         "flag": False, "count": 3, "big": 9007199254740993, "small": 4, "speed": 2.5, "precise": 0.125,
         "label": "x", "mood": "Busy", "size": [1, 2], "offset": [1, 2, 3], "plane": [1, 2, 3, 4],
         "tint": [1, 0.5, 0, 1], "turn": [0, 0, 0, 1], "target": "#b", "anchor": "#b/Child", "peer": {"ref": "pb"},
         "weights": [1, 2], "targets": ["#a", "#b"], "moods": ["Calm", "Sleepy"],
         "onPoke": [{"target": "#pb", "method": "Say", "argument": "hi"}],
         "stop": {"label": "s", "at": 1}, "stops": [{"label": "t", "at": 2}]}}],
     "children": [{"name": "Kid"}]},
    {"id": "b", "name": "B", "components": [{"type": "Probe", "id": "pb"}], "children": [{"name": "Child"}]}]}
put("scene", "probe.json", probe)

# Templates: a scene with instances, overrides and a template that includes another.
put("template", "instances.json", {
    "scene": [{"template": "templates/Item.template.json", "name": "First",
               "overrides": [{"path": "Body", "active": False, "component": "Probe", "fields": {"label": "o"}}]},
              {"template": "templates/Pair.template.json"}],
    "templates": {
        "templates/Item.template.json": {"root": {"name": "Item", "children": [
            {"name": "Body", "components": [{"type": "Probe", "id": "p", "fields": {"peer": "#p"}}]}]}},
        "templates/Pair.template.json": {"root": {"name": "Pair", "children": [
            {"template": "templates/Item.template.json"}, {"template": "templates/Item.template.json"}]}}}})
put("template", "cycle.json", {
    "scene": [{"template": "templates/A.template.json"}],
    "templates": {"templates/A.template.json": {"root": {"template": "templates/B.template.json"}},
                  "templates/B.template.json": {"root": {"template": "templates/A.template.json"}}}})

# Tracker data: one target with two keypoints at one scale and a small reference image. The
# input is the list's length (4 bytes, little-endian), the list, then the data file.
image = png(8, 8)
payload = struct.pack("<I", 4) + b"Page" + struct.pack("<III", 8, 8, 1)
payload += struct.pack("<fII", 1.0, 2, 32)
for x, y in ((2.0, 3.0), (5.0, 6.0)):
    payload += struct.pack("<fffffi", x, y, 7.0, 45.0, 0.01, 0)
payload += bytes(range(64))
payload += struct.pack("<I", len(image)) + image
checksum = fnv1a(payload)
dat = b"ARBKTDAT" + struct.pack("<IIQQ", 1, 1, len(payload), checksum) + payload
xml = ('<?xml version="1.0"?>\n<opencv_storage>\n<format>arbook-image-targets</format>\n<version>1</version>\n'
       '<dataFile>Book.dat</dataFile>\n<dataChecksum>"%016x"</dataChecksum>\n<targets>\n  <_>\n    <name>Page</name>\n'
       '    <id>"0"</id>\n    <width>0.2</width>\n    <height>0.3</height></_></targets>\n</opencv_storage>\n' % checksum).encode()
put("tracker_data", "one-target", struct.pack("<I", len(xml)) + xml + dat)

copy("replay_script", "demo.json", "content/demo/camera/demo.replay.json")
copy("input_script", "signin.json", "content/demo/input/signin.json")
put("input_script", "touches.json", {"frames": [
    {"frame": 1, "touches": [{"id": 0, "position": [10, 20], "phase": "Began"}], "gyro": [0, 90, 0]},
    {"frame": 2, "touches": [{"id": 0, "position": [12, 22], "phase": "Moved"}], "gyro": [0, 0, 0, 1],
     "focus": False, "pause": True},
    {"frame": 3, "type": [{"field": "Login/Email", "text": "a@b.c"}], "press": ["Login/Button"], "wait": 0.5}]})

# Models: a binary glTF from Debian's test models and a text one with its buffer inline.
copy("model_import", "box.glb", "/usr/share/assimp/models/glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb")
buffer = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0) + struct.pack("<3H", 0, 1, 2) + b"\0\0"
put("model_import", "triangle.gltf", {
    "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
    "nodes": [{"mesh": 0, "translation": [0, 1, 0]}],
    "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
    "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
    "buffers": [{"byteLength": len(buffer), "uri": "data:application/octet-stream;base64," +
                 base64.b64encode(buffer).decode()}],
    "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
    "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                  {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}]})

put("image_import", "gray.png", png(8, 8))
put("image_import", "tall.png", png(1, 16))
jpeg = os.path.join(OUT, "image_import", "small.jpg")
subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=orange:s=8x8", "-frames:v", "1", jpeg], check=True)

put("audio_catalogue", "items.json", {"defaultFadeOut": 0.2, "items": [
    {"id": "Tick", "volume": 0.8, "pitch": 1.1, "loop": True, "subItems": [{"file": "clips/tick.wav"}]},
    {"id": "Pick", "spatial": True, "minDistance": 1, "maxDistance": 30, "pick": "random",
     "subItems": [{"file": "clips/tick.wav"}, {"file": "clips/tick.wav", "pitch": 0.8, "volume": 0.5}]}]})

put("progress_record", "experiments.json", {"Experiments": {"Volcano": {"TotalExperiments": 33,
    "ExperimentViewedList": ["Step1"]}, "Rocket": {"TotalExperiments": 50, "ExperimentViewedList": ["a", "b"]}},
    "TotalProgress": 30, "CurrentTotalCount": 3})
copy("progress_record", "totals.json", "content/demo/data/ExperimentTotals.json")

# Replies in the forms of the public REST reference: a runQuery stream, a document with a value
# of every kind, and an error.
root = "projects/demo-project/databases/(default)/documents"
document = {"name": root + "/ChildInfo/kid1", "createTime": "2024-01-02T03:04:05.123456Z",
            "updateTime": "2024-01-02T03:04:05.123456Z", "fields": {
    "ChildNick": {"stringValue": "Ann"}, "Age": {"integerValue": "7"}, "Score": {"doubleValue": 0.5},
    "Done": {"booleanValue": True}, "Nothing": {"nullValue": None},
    "At": {"timestampValue": "2024-01-02T03:04:05Z"}, "Raw": {"bytesValue": "AAEC"},
    "Parent": {"referenceValue": root + "/Apps/a1"},
    "Where": {"geoPointValue": {"latitude": 48.85, "longitude": 2.35}},
    "Steps": {"arrayValue": {"values": [{"stringValue": "a"}, {"integerValue": "2"}]}},
    "Nested": {"mapValue": {"fields": {"x": {"doubleValue": "NaN"}}}}}}
put("rest_reply", "document.json", document)
put("rest_reply", "run-query.json", [{"document": document, "readTime": "2024-01-02T03:04:06Z"},
                                     {"readTime": "2024-01-02T03:04:06Z"}])
put("rest_reply", "error.json", {"error": {"code": 401, "message": "Request had invalid authentication credentials.",
                                            "status": "UNAUTHENTICATED"}})
