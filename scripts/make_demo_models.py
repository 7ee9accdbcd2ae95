#!/usr/bin/env python3
"""Writes the demo book's three page models as binary glTF files:

  content/demo/assets/models/dinosaur.glb  skinned (spine, neck, head, three tail joints, legs),
                                           looping "Idle" (tail sway, nod, breath) and "Roar"
  content/demo/assets/models/volcano.glb   a morph target ("Erupt") whose weight "Rumble" animates,
                                           an emissive crater of lava
  content/demo/assets/models/rocket.glb    metallic body, blended window, unlit glowing flame,
                                           "Hover" with a cubic-spline bob and a stepped flicker

Each model is about one unit long, stands on y = 0 and faces +Z (glTF's frame). Run it from
anywhere: python3 scripts/make_demo_models.py
"""

import json
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo", "assets", "models")


# ---- small vector helpers ----

def add(a, b): return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]
def sub(a, b): return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]
def mul(a, s): return [a[0] * s, a[1] * s, a[2] * s]
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def norm(a):
    length = math.sqrt(dot(a, a))
    return [a[0] / length, a[1] / length, a[2] / length] if length > 1e-12 else [0.0, 1.0, 0.0]


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    a = norm(axis)
    return [a[0] * s, a[1] * s, a[2] * s, math.cos(h)]


class Part:
    """Vertices of one primitive: positions, normals, uvs, colours, joints, weights, triangles."""

    def __init__(self):
        self.p, self.n, self.uv, self.c, self.j, self.w, self.t = [], [], [], [], [], [], []

    def vertex(self, p, n, uv, c=(1, 1, 1, 1), joints=(0, 0, 0, 0), weights=(1, 0, 0, 0)):
        self.p.append(list(p)); self.n.append(norm(n)); self.uv.append(list(uv)); self.c.append(list(c))
        self.j.append(list(joints)); self.w.append(list(weights))
        return len(self.p) - 1

    def extend(self, other):
        base = len(self.p)
        for k in ("p", "n", "uv", "c", "j", "w"):
            getattr(self, k).extend(getattr(other, k))
        self.t.extend([i + base for i in other.t])


def grid(rows, cols, at, colour=lambda p, n: (1, 1, 1, 1), skin=lambda p: ((0, 0, 0, 0), (1, 0, 0, 0))):
    """A (rows+1) x (cols+1) sheet; at(u, v) -> (position, normal). Wound counter-clockwise
    seen from the normal side, as glTF's front faces are."""
    part = Part()
    for r in range(rows + 1):
        for c in range(cols + 1):
            u, v = c / cols, r / rows
            p, n = at(u, v)
            j, w = skin(p)
            part.vertex(p, n, (u, v), colour(p, n), j, w)
    for r in range(rows):
        for c in range(cols):
            a = r * (cols + 1) + c
            b, d, e = a + 1, a + cols + 1, a + cols + 2
            for tri in ((a, b, d), (b, e, d)):
                part.t += front(part, tri)
    return part


def front(part, tri):
    """The triangle wound counter-clockwise seen from the side its normals point to."""
    i, j, k = tri
    face = cross(sub(part.p[j], part.p[i]), sub(part.p[k], part.p[i]))
    if dot(face, add(add(part.n[i], part.n[j]), part.n[k])) < 0:
        return [i, k, j]
    return [i, j, k]


def ellipsoid(centre, radii, rows=12, cols=20, **kw):
    def at(u, v):
        th, ph = u * 2 * math.pi, (v - 0.5) * math.pi
        d = [math.cos(ph) * math.sin(th), math.sin(ph), math.cos(ph) * math.cos(th)]
        p = [centre[i] + d[i] * radii[i] for i in range(3)]
        n = [d[i] / radii[i] for i in range(3)]
        return p, n
    return grid(rows, cols, at, **kw)


def tube(points, radius, rows=None, cols=16, **kw):
    """A tube along a polyline, radius(t) for t in 0..1 along it, closed at its far end."""
    rows = rows or (len(points) - 1) * 3
    def frame(t):
        x = t * (len(points) - 1)
        i = min(int(x), len(points) - 2)
        f = x - i
        p = add(mul(points[i], 1 - f), mul(points[i + 1], f))
        d = norm(sub(points[i + 1], points[i]))
        side = norm(cross(d, [0, 1, 0])) if abs(d[1]) < 0.95 else [1, 0, 0]
        up = cross(side, d)
        return p, d, side, up
    def at(u, v):
        p, d, side, up = frame(v)
        a = u * 2 * math.pi
        r = radius(v)
        n = add(mul(side, math.cos(a)), mul(up, math.sin(a)))
        return add(p, mul(n, r)), n
    return grid(rows, cols, at, **kw)


def lathe(profile, cols=28, **kw):
    """Surface of revolution about Y of (radius, y) points, bottom to top."""
    def at(u, v):
        x = v * (len(profile) - 1)
        i = min(int(x), len(profile) - 2)
        f = x - i
        r = profile[i][0] * (1 - f) + profile[i + 1][0] * f
        y = profile[i][1] * (1 - f) + profile[i + 1][1] * f
        dr, dy = profile[i + 1][0] - profile[i][0], profile[i + 1][1] - profile[i][1]
        a = u * 2 * math.pi
        radial = [math.sin(a), 0, math.cos(a)]
        n = norm(add(mul(radial, dy), [0, -dr, 0]))
        return [radial[0] * r, y, radial[2] * r], n
    return grid((len(profile) - 1) * 2, cols, at, **kw)


def box(centre, size, **kw):
    part = Part()
    hx, hy, hz = (s / 2 for s in size)
    faces = [([1, 0, 0], [0, 1, 0], [0, 0, 1]), ([-1, 0, 0], [0, 1, 0], [0, 0, -1]), ([0, 1, 0], [0, 0, 1], [1, 0, 0]),
             ([0, -1, 0], [0, 0, -1], [1, 0, 0]), ([0, 0, 1], [1, 0, 0], [0, 1, 0]), ([0, 0, -1], [-1, 0, 0], [0, 1, 0])]
    col = kw.get("colour", lambda p, n: (1, 1, 1, 1))
    for n, a, b in faces:
        b = cross(n, a)
        base = len(part.p)
        for s, t in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [centre[i] + n[i] * [hx, hy, hz][i] + a[i] * s * [hx, hy, hz][i] + b[i] * t * [hx, hy, hz][i] for i in range(3)]
            part.vertex(p, n, ((s + 1) / 2, (t + 1) / 2), col(p, n))
        part.t += front(part, (base, base + 1, base + 2)) + front(part, (base, base + 2, base + 3))
    return part


# ---- glTF writing ----

class Gltf:
    def __init__(self):
        self.bin = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "arbook scripts/make_demo_models.py"},
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "materials": [],
                    "accessors": [], "bufferViews": [], "buffers": []}

    def blob(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(view)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, values, kind, comp=5126, target=None, minmax=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [x for v in values for x in (v if isinstance(v, (list, tuple)) else [v])]
        fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[comp]
        view = self.blob(struct.pack("<%d%s" % (len(flat), fmt), *flat), target)
        acc = {"bufferView": view, "componentType": comp, "count": len(values), "type": kind}
        if minmax:
            acc["min"] = [min(v[i] for v in values) for i in range(width)]
            acc["max"] = [max(v[i] for v in values) for i in range(width)]
        self.doc["accessors"].append(acc)
        return len(self.doc["accessors"]) - 1

    def material(self, **m):
        self.doc["materials"].append(m)
        return len(self.doc["materials"]) - 1

    def primitive(self, part, material, skinned=False, colours=True, targets=None):
        attrs = {"POSITION": self.accessor(part.p, "VEC3", target=34962, minmax=True),
                 "NORMAL": self.accessor(part.n, "VEC3", target=34962),
                 "TEXCOORD_0": self.accessor(part.uv, "VEC2", target=34962)}
        if colours:
            attrs["COLOR_0"] = self.accessor(part.c, "VEC4", target=34962)
        if skinned:
            attrs["JOINTS_0"] = self.accessor(part.j, "VEC4", comp=5121, target=34962)
            attrs["WEIGHTS_0"] = self.accessor(part.w, "VEC4", target=34962)
        prim = {"attributes": attrs, "indices": self.accessor(part.t, "SCALAR", comp=5125, target=34963),
                "material": material}
        if targets:
            prim["targets"] = [{"POSITION": self.accessor(dp, "VEC3", minmax=True), "NORMAL": self.accessor(dn, "VEC3")}
                               for dp, dn in targets]
        return prim

    def mesh(self, name, primitives, **extra):
        self.doc["meshes"].append(dict(name=name, primitives=primitives, **extra))
        return len(self.doc["meshes"]) - 1

    def node(self, **n):
        self.doc["nodes"].append(n)
        return len(self.doc["nodes"]) - 1

    def animation(self, name, channels):
        """channels: (node, path, interpolation, times, values per key)."""
        anim = {"name": name, "channels": [], "samplers": []}
        for node, path, interp, times, values in channels:
            kind = {"translation": "VEC3", "scale": "VEC3", "rotation": "VEC4", "weights": "SCALAR"}[path]
            out = [x for v in values for x in v] if kind == "SCALAR" else values
            t = self.accessor([[x] for x in times], "SCALAR", minmax=True)
            self.doc["accessors"][t]["type"] = "SCALAR"
            anim["samplers"].append({"input": t, "output": self.accessor(out, kind), "interpolation": interp})
            anim["channels"].append({"sampler": len(anim["samplers"]) - 1, "target": {"node": node, "path": path}})
        self.doc.setdefault("animations", []).append(anim)

    def write(self, path):
        while len(self.bin) % 4:
            self.bin.append(0)
        self.doc["buffers"] = [{"byteLength": len(self.bin)}]
        if not self.doc["materials"]:
            del self.doc["materials"]
        js = json.dumps(self.doc, separators=(",", ":")).encode()
        while len(js) % 4:
            js += b" "
        total = 12 + 8 + len(js) + 8 + len(self.bin)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(js), 0x4E4F534A) + js)
            f.write(struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))
        print("wrote %s (%d bytes)" % (os.path.relpath(path), total))


def times(n, length):
    return [length * i / n for i in range(n + 1)]


# ---- the dinosaur ----

def dinosaur(path):
    g = Gltf()
    # Joints at their bind positions (no turn), parent first.
    joints = {"Root": ([0, 0, 0], None), "Spine": ([0, 0.42, 0.0], "Root"), "Neck": ([0, 0.55, 0.28], "Spine"),
              "Head": ([0, 0.86, 0.44], "Neck"), "Tail1": ([0, 0.45, -0.3], "Spine"), "Tail2": ([0, 0.38, -0.58], "Tail1"),
              "Tail3": ([0, 0.3, -0.84], "Tail2")}
    names = list(joints)
    index = {n: i for i, n in enumerate(names)}

    def along(p, a, b):
        d = sub(joints[b][0], joints[a][0])
        return max(0.0, min(1.0, dot(sub(p, joints[a][0]), d) / dot(d, d)))

    def skin(p):
        # Blend between the joints of the chain the point lies along.
        if p[2] < -0.28:
            t1, t2 = along(p, "Tail1", "Tail2"), along(p, "Tail2", "Tail3")
            if p[2] > -0.58:
                return (index["Tail1"], index["Tail2"], 0, 0), (1 - t1 * 0.5, t1 * 0.5, 0, 0)
            return (index["Tail2"], index["Tail3"], 0, 0), (1 - t2, t2, 0, 0)
        if p[2] > 0.24 and p[1] > 0.5:
            t = along(p, "Neck", "Head")
            if t > 0.85 or p[1] > 0.8:
                return (index["Head"], 0, 0, 0), (1, 0, 0, 0)
            return (index["Neck"], index["Head"], 0, 0), (1 - t, t, 0, 0)
        return (index["Spine"], 0, 0, 0), (1, 0, 0, 0)

    green, belly = (0.18, 0.5, 0.16, 1), (0.75, 0.72, 0.35, 1)
    def shade(p, n):
        # A paler belly: the under side of the body, blended in.
        k = max(0.0, min(1.0, (-n[1] - 0.1) * 2.5))
        return tuple(green[i] * (1 - k) + belly[i] * k for i in range(4))

    body = Part()
    body.extend(ellipsoid([0, 0.44, 0], [0.2, 0.19, 0.34], 14, 24, colour=shade, skin=skin))
    body.extend(tube([[0, 0.5, 0.18], [0, 0.66, 0.34], [0, 0.8, 0.42]], lambda t: 0.09 - 0.03 * t, cols=14,
                     colour=shade, skin=skin))
    body.extend(ellipsoid([0, 0.86, 0.5], [0.09, 0.08, 0.14], 10, 16, colour=shade, skin=skin))
    body.extend(tube([[0, 0.46, -0.22], [0, 0.42, -0.45], [0, 0.36, -0.68], [0, 0.28, -0.92]], lambda t: 0.13 * (1 - t) + 0.015,
                     cols=14, colour=shade, skin=skin))
    for x in (-0.12, 0.12):
        for z in (-0.14, 0.16):
            body.extend(tube([[x, 0.36, z], [x * 1.1, 0.18, z + 0.02], [x * 1.1, 0.02, z + 0.04]], lambda t: 0.055 - 0.01 * t,
                             cols=10, colour=shade, skin=skin))
    # Spikes along the back, a darker green.
    for i in range(7):
        z = 0.2 - i * 0.13
        y = 0.63 - abs(z) * 0.35 if z > -0.3 else 0.5 + (z + 0.3) * 0.45
        spike = lathe([(0.035, 0), (0.0, 0.07)], cols=8, colour=lambda p, n: (0.1, 0.32, 0.1, 1), skin=skin)
        for k in range(len(spike.p)):
            spike.p[k] = add(spike.p[k], [0, y - 0.02, z])
            spike.j[k], spike.w[k] = skin(spike.p[k])
        body.extend(spike)
    skinMat = g.material(name="Skin", pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                             "roughnessFactor": 0.7})
    eyeMat = g.material(name="Eye", pbrMetallicRoughness={"baseColorFactor": [0.02, 0.02, 0.02, 1], "metallicFactor": 0,
                                                           "roughnessFactor": 0.15})
    whiteMat = g.material(name="Eye white", pbrMetallicRoughness={"baseColorFactor": [0.9, 0.9, 0.85, 1], "metallicFactor": 0,
                                                                  "roughnessFactor": 0.4})
    mesh = g.mesh("Dinosaur", [g.primitive(body, skinMat, skinned=True)])
    eyes = Part()
    pupils = Part()
    for x in (-0.06, 0.06):
        eyes.extend(ellipsoid([x, 0.9, 0.55], [0.028, 0.03, 0.028], 8, 12))
        pupils.extend(ellipsoid([x * 1.25, 0.905, 0.57], [0.014, 0.016, 0.012], 6, 10))
    for part in (eyes, pupils):  # relative to the head joint
        part.p = [sub(p, joints["Head"][0]) for p in part.p]
    eyeMesh = g.mesh("Eyes", [g.primitive(eyes, whiteMat, colours=False), g.primitive(pupils, eyeMat, colours=False)])

    nodes = {}
    for n in names:
        pos, parent = joints[n]
        local = sub(pos, joints[parent][0]) if parent else pos
        nodes[n] = g.node(name=n, translation=local)
    for n in names:
        parent = joints[n][1]
        if parent:
            g.doc["nodes"][nodes[parent]].setdefault("children", []).append(nodes[n])
    g.doc["nodes"][nodes["Head"]].setdefault("children", []).append(g.node(name="Eyes", mesh=eyeMesh))
    ibm = []
    for n in names:
        p = joints[n][0]
        ibm.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1])
    g.doc["skins"] = [{"name": "Skeleton", "joints": [nodes[n] for n in names], "inverseBindMatrices": g.accessor(ibm, "MAT4"),
                       "skeleton": nodes["Root"]}]
    bodyNode = g.node(name="Body", mesh=mesh, skin=0)
    g.doc["scenes"][0]["nodes"] = [nodes["Root"], bodyNode]

    # Idle: the tail sways, the head nods, the body breathes.
    ts = times(16, 4.0)
    def sway(node, amp, phase, axis=(0, 1, 0)):
        return (nodes[node], "rotation", "LINEAR", ts,
                [quat_axis(axis, amp * math.sin(2 * math.pi * t / 4.0 + phase)) for t in ts])
    idle = [sway("Tail1", 10, 0), sway("Tail2", 14, -0.8), sway("Tail3", 18, -1.6), sway("Neck", 6, 0.5, (1, 0, 0)),
            sway("Head", 8, 1.2, (0, 1, 0)),
            (nodes["Spine"], "scale", "LINEAR", ts, [[1 + 0.03 * math.sin(2 * math.pi * t / 2.0), 1 + 0.04 * math.sin(2 * math.pi * t / 2.0), 1] for t in ts])]
    g.animation("Idle", idle)
    rt = times(6, 1.5)
    roar = [(nodes["Neck"], "rotation", "LINEAR", rt, [quat_axis((1, 0, 0), -28 * math.sin(math.pi * t / 1.5)) for t in rt]),
            (nodes["Head"], "rotation", "LINEAR", rt, [quat_axis((1, 0, 0), -12 * math.sin(math.pi * t / 1.5)) for t in rt])]
    g.animation("Roar", roar)
    g.write(path)


# ---- the volcano ----

def volcano(path):
    g = Gltf()
    profile = [(0.55, 0.0), (0.5, 0.08), (0.36, 0.3), (0.22, 0.52), (0.15, 0.62), (0.11, 0.6), (0.0, 0.5)]
    rock = lambda p, n: (0.42 - p[1] * 0.25, 0.26 - p[1] * 0.12, 0.16 - p[1] * 0.06, 1)
    cone = lathe(profile, cols=36, colour=rock)
    lava = lathe([(0.1, 0.585), (0.0, 0.6)], cols=24)
    # "Erupt" lifts and widens the rim and swells the lava.
    def swell(part, lift, widen):
        dp, dn = [], []
        for p in part.p:
            k = max(0.0, (p[1] - 0.35) / 0.27)
            dp.append([p[0] * widen * k, lift * k, p[2] * widen * k])
            dn.append([0, 0, 0])
        return dp, dn
    rockMat = g.material(name="Rock", pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                             "roughnessFactor": 0.95})
    lavaMat = g.material(name="Lava", pbrMetallicRoughness={"baseColorFactor": [1, 0.35, 0.05, 1], "metallicFactor": 0,
                                                             "roughnessFactor": 0.5},
                         emissiveFactor=[1.0, 0.38, 0.04])
    mesh = g.mesh("Volcano", [g.primitive(cone, rockMat, targets=[swell(cone, 0.14, 0.3)]),
                              g.primitive(lava, lavaMat, colours=False, targets=[swell(lava, 0.2, 0.45)])],
                  weights=[0], extras={"targetNames": ["Erupt"]})
    node = g.node(name="Volcano", mesh=mesh)
    g.doc["scenes"][0]["nodes"] = [node]
    ts = times(12, 3.0)
    g.animation("Rumble", [(node, "weights", "LINEAR", ts, [[max(0.0, math.sin(2 * math.pi * t / 3.0)) ** 2] for t in ts])])
    g.write(path)


# ---- the rocket ----

def rocket(path):
    g = Gltf()
    body = lathe([(0.0, 0.12), (0.12, 0.14), (0.14, 0.3), (0.14, 0.7), (0.12, 0.82)], cols=28)
    nose = lathe([(0.12, 0.82), (0.09, 0.92), (0.04, 1.0), (0.0, 1.03)], cols=28)
    fins = Part()
    for a in range(4):
        ang = a * math.pi / 2
        f = box([0, 0.22, 0], [0.02, 0.2, 0.16])
        c, s = math.cos(ang), math.sin(ang)
        for k in range(len(f.p)):
            x, y, z = f.p[k]
            z += 0.17
            f.p[k] = [x * c + z * s, y, -x * s + z * c]
            nx, ny, nz = f.n[k]
            f.n[k] = [nx * c + nz * s, ny, -nx * s + nz * c]
        fins.extend(f)
    window = ellipsoid([0, 0.62, 0.13], [0.055, 0.055, 0.025], 8, 16)
    flame = lathe([(0.09, 0.12), (0.07, 0.02), (0.0, -0.16)], cols=18)
    whiteMat = g.material(name="Hull", pbrMetallicRoughness={"baseColorFactor": [0.9, 0.9, 0.92, 1], "metallicFactor": 0.25,
                                                              "roughnessFactor": 0.35})
    redMat = g.material(name="Nose", pbrMetallicRoughness={"baseColorFactor": [0.8, 0.08, 0.05, 1], "metallicFactor": 0.2,
                                                            "roughnessFactor": 0.4})
    blueMat = g.material(name="Fins", pbrMetallicRoughness={"baseColorFactor": [0.1, 0.3, 0.85, 1], "metallicFactor": 0.1,
                                                             "roughnessFactor": 0.5}, doubleSided=True)
    glassMat = g.material(name="Window", alphaMode="BLEND",
                          pbrMetallicRoughness={"baseColorFactor": [0.45, 0.75, 1.0, 0.55], "metallicFactor": 0,
                                                "roughnessFactor": 0.05})
    flameMat = g.material(name="Flame", alphaMode="BLEND", doubleSided=True, extensions={"KHR_materials_unlit": {}},
                          pbrMetallicRoughness={"baseColorFactor": [1.0, 0.55, 0.1, 0.85]})
    g.doc["extensionsUsed"] = ["KHR_materials_unlit"]
    rocketMesh = g.mesh("Rocket", [g.primitive(body, whiteMat, colours=False), g.primitive(nose, redMat, colours=False),
                                   g.primitive(fins, blueMat, colours=False), g.primitive(window, glassMat, colours=False)])
    flameMesh = g.mesh("Flame", [g.primitive(flame, flameMat, colours=False)])
    flameNode = g.node(name="Flame", mesh=flameMesh, translation=[0, 0.12, 0])
    ship = g.node(name="Rocket", mesh=rocketMesh, children=[flameNode])
    g.doc["scenes"][0]["nodes"] = [ship]
    # Hover: a smooth bob (cubic spline: in-tangent, value, out-tangent a key) and a flame that
    # flickers between two lengths.
    bob = [0.0, 0.04, 0.0, 0.04, 0.0]
    ts = [0.0, 1.0, 2.0, 3.0, 4.0]
    cubic = []
    for v in bob:
        cubic += [[0, 0, 0], [0, v, 0], [0, 0, 0]]
    flick = times(8, 4.0)
    g.animation("Hover", [(ship, "translation", "CUBICSPLINE", ts, cubic),
                          (flameNode, "scale", "STEP", flick, [[1, 1.0 + 0.25 * (i % 2), 1] for i in range(len(flick))])])
    g.write(path)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    dinosaur(os.path.join(OUT, "dinosaur.glb"))
    volcano(os.path.join(OUT, "volcano.glb"))
    rocket(os.path.join(OUT, "rocket.glb"))
