"""The demo book's scene documents as the scene generators write them: objects, components and
the file they go to (under content/demo)."""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo")


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def obj(name, components=(), children=(), id=None, active=True, pos=None, rot=None, scale=None, layer=None, tag=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if not active:
        o["active"] = False
    if layer:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    t = {}
    if pos is not None:
        t["position"] = pos
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale if isinstance(scale, list) else [scale, scale, scale]
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, id=None, **fields):
    c = {"type": kind}
    if id:
        c["id"] = id
    if fields:
        c["fields"] = fields
    return c
