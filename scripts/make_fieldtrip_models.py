#!/usr/bin/env python3
"""Writes the models of the demo book's field trips as binary glTF files, in
content/demo/assets/trips/models (metres; each stands on y = 0 and faces +Z, glTF's frame):

  lion.glb, zebra.glb, elephant.glb  skinned animals with "Idle" first and the clips they perform
                                      when gazed at (lion: Roar, Shake; zebra: Graze, Kick;
                                      elephant: Trumpet, Flap)
  astronaut.glb                      skinned, "Idle" and "Wave"
  rover.glb                          six wheels, each a pivot node (steering) holding a wheel node
                                      (spinning about its axle)
  lander.glb, launcher.glb           the Moon's lander; the launch trip's rocket, whose "Lift" node
                                      the launch clip raises and whose "Rocket" node shakes and flies
  capsule_inside.glb, capsule_outside.glb   the descent: the cabin with its window, and the capsule
                                      under its parachute
  cave.glb, stalactite.glb, crystal.glb, boulder.glb, acacia.glb, flag.glb   scenery

The shapes come from make_demo_models.py (parts, glTF writing). Run it from anywhere:
    python3 scripts/make_fieldtrip_models.py
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_demo_models import (Gltf, Part, add, box, cross, dot, ellipsoid, grid, lathe, mul, norm,  # noqa: E402
                              quat_axis, sub, times, tube)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo", "assets", "trips", "models")


def pbr(g, name, colour, metal=0.0, rough=0.7, **extra):
    return g.material(name=name, pbrMetallicRoughness={"baseColorFactor": list(colour), "metallicFactor": metal,
                                                        "roughnessFactor": rough}, **extra)


def unlit(g, name, colour, blend=False):
    g.doc["extensionsUsed"] = ["KHR_materials_unlit"]
    m = dict(name=name, extensions={"KHR_materials_unlit": {}}, pbrMetallicRoughness={"baseColorFactor": list(colour)},
             doubleSided=True)
    if blend:
        m["alphaMode"] = "BLEND"
    return g.material(**m)


def moved(part, fn, normal=None):
    """The part with every position through fn (and normals through `normal`, or fn's linear part)."""
    out = Part()
    out.extend(part)
    out.p = [fn(p) for p in part.p]
    if normal:
        out.n = [norm(normal(n)) for n in part.n]
    return out


def rot_x(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda p: [p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c]


def rot_y(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda p: [p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c]


def rot_z(deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda p: [p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2]]


def placed(part, offset, rotate=None):
    r = rotate or (lambda p: p)
    return moved(part, lambda p: add(r(p), offset), normal=r)


def flipped(part):
    """Facing inwards: normals reversed, so the faces are seen from inside."""
    out = moved(part, lambda p: p, normal=lambda n: mul(n, -1))
    out.t = []
    for i in range(0, len(part.t), 3):
        a, b, c = part.t[i:i + 3]
        out.t += [a, c, b]
    return out


def painted(part, colour):
    part.c = [list(colour(p, n)) for p, n in zip(part.p, part.n)]
    return part


def solid(c):
    return lambda p, n: c


# ---- skinned animals ----

class Skeleton:
    """Joints at their bind positions (no turn), parent first; nodes, skin and clips on a Gltf."""

    def __init__(self, joints):
        self.joints = joints
        self.names = list(joints)
        self.index = {n: i for i, n in enumerate(self.names)}

    def pos(self, name):
        return self.joints[name][0]

    def build(self, g, meshes, extras=()):
        nodes = {}
        for n in self.names:
            pos, parent = self.joints[n]
            nodes[n] = g.node(name=n, translation=sub(pos, self.joints[parent][0]) if parent else pos)
        for n in self.names:
            parent = self.joints[n][1]
            if parent:
                g.doc["nodes"][nodes[parent]].setdefault("children", []).append(nodes[n])
        for joint, node in extras:
            g.doc["nodes"][nodes[joint]].setdefault("children", []).append(node)
        ibm = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1] for p in (self.pos(n) for n in self.names)]
        g.doc.setdefault("skins", []).append({"name": "Skeleton", "joints": [nodes[n] for n in self.names],
                                              "inverseBindMatrices": g.accessor(ibm, "MAT4"), "skeleton": nodes["Root"]})
        bodies = [g.node(name=name, mesh=mesh, skin=0) for name, mesh in meshes]
        g.doc["scenes"][0]["nodes"] = [nodes["Root"]] + bodies
        self.nodes = nodes

    def clip(self, g, name, length, motions, keys=24):
        """motions: (joint, axis, degrees(t)) turns, or (joint, "translation", offset(t))."""
        ts = times(keys, length)
        channels = []
        for joint, axis, f in motions:
            node = self.nodes[joint]
            if axis == "translation":
                base = sub(self.pos(joint), self.joints[self.joints[joint][1]][0]) if self.joints[joint][1] else self.pos(joint)
                channels.append((node, "translation", "LINEAR", ts, [add(base, f(t)) for t in ts]))
            else:
                channels.append((node, "rotation", "LINEAR", ts, [quat_axis(axis, f(t)) for t in ts]))
        g.animation(name, channels)


def wave(amp, period, phase=0.0):
    return lambda t: amp * math.sin(2 * math.pi * t / period + phase)


def bump(amp, length, start=0.0, end=None):
    """0 → amp → 0 over [start, end] of a clip `length` long, eased."""
    end = length if end is None else end
    return lambda t: amp * math.sin(math.pi * min(1.0, max(0.0, (t - start) / (end - start)))) ** 2


def quadruped(path, body_c, body_r, neck, head_c, head_r, tail, legs, leg_len, leg_r, shade, extra_parts=(),
              head_parts=(), clips=(), extra_joints=None):
    """A four-legged animal: an ellipsoid body, a neck tube to an ellipsoid head, a tail, four legs.
    neck/tail: polyline points; legs: (x, z) of each hip, front pair first."""
    joints = {"Root": ([0, 0, 0], None), "Spine": (body_c, "Root"), "Neck": (neck[0], "Spine"), "Head": (head_c, "Neck"),
              "Tail": (tail[0], "Spine")}
    leg_names = ["LegFL", "LegFR", "LegBL", "LegBR"]
    hip_y = body_c[1] - body_r[1] * 0.35
    for name, (x, z) in zip(leg_names, legs):
        joints[name] = ([x, hip_y, z], "Spine")
    joints.update(extra_joints or {})
    sk = Skeleton(joints)
    ix = sk.index

    def skin(p):
        for name, (x, z) in zip(leg_names, legs):
            if p[1] < hip_y + 0.02 and abs(p[0] - x) < leg_r * 2.2 and abs(p[2] - z) < leg_r * 2.2:
                k = max(0.0, min(1.0, (hip_y - p[1]) / 0.25))
                return (ix[name], ix["Spine"], 0, 0), (k, 1 - k, 0, 0)
        if p[2] > neck[0][2] - 0.05 and p[1] > body_c[1] - 0.05:
            d = sub(head_c, neck[0])
            t = max(0.0, min(1.0, dot(sub(p, neck[0]), d) / dot(d, d)))
            if t > 0.8:
                return (ix["Head"], 0, 0, 0), (1, 0, 0, 0)
            return (ix["Neck"], ix["Head"], ix["Spine"], 0), (0.75 - 0.5 * t, t * 0.6, 0.25 - 0.1 * t, 0)
        if p[2] < tail[0][2] + 0.02:
            return (ix["Tail"], ix["Spine"], 0, 0), (0.9, 0.1, 0, 0)
        return (ix["Spine"], 0, 0, 0), (1, 0, 0, 0)

    part = Part()
    part.extend(ellipsoid(body_c, body_r, 16, 28, colour=shade, skin=skin))
    part.extend(tube(neck + [head_c], lambda t: body_r[0] * (0.55 - 0.2 * t), cols=16, colour=shade, skin=skin))
    part.extend(ellipsoid(head_c, head_r, 12, 20, colour=shade, skin=skin))
    part.extend(tube(tail, lambda t: 0.05 * (1 - t) + 0.015, cols=8, colour=shade, skin=skin))
    for x, z in legs:
        part.extend(tube([[x, hip_y + 0.1, z], [x, hip_y - leg_len * 0.5, z + 0.02], [x, 0.02, z]],
                         lambda t: leg_r * (1 - 0.25 * t), cols=12, colour=shade, skin=skin))
    for extra, skin_to in extra_parts:
        for k in range(len(extra.p)):
            extra.j[k], extra.w[k] = (ix[skin_to], 0, 0, 0), (1, 0, 0, 0)
        part.extend(extra)
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    skin_mat = pbr(g, "Hide", (1, 1, 1, 1), rough=0.8)
    meshes = [("Body", g.mesh("Body", [g.primitive(part, skin_mat, skinned=True)]))]
    # Eyes ride the head joint.
    eyes, pupils = Part(), Part()
    for side in (-1, 1):
        at = add(head_c, [side * head_r[0] * 0.62, head_r[1] * 0.35, head_r[2] * 0.55])
        eyes.extend(ellipsoid(at, [0.035, 0.035, 0.03], 8, 12))
        pupils.extend(ellipsoid(add(at, [side * 0.012, 0.004, 0.02]), [0.018, 0.02, 0.014], 6, 10))
    extra_nodes = []
    eye_mesh = g.mesh("Eyes", [g.primitive(moved(eyes, lambda p: sub(p, head_c)), pbr(g, "Eye white", (0.92, 0.9, 0.85, 1), rough=0.3), colours=False),
                               g.primitive(moved(pupils, lambda p: sub(p, head_c)), pbr(g, "Pupil", (0.02, 0.02, 0.02, 1), rough=0.1), colours=False)])
    extra_nodes.append(("Head", g.node(name="Eyes", mesh=eye_mesh)))
    for name, joint, hp, mat in head_parts:
        extra_nodes.append((joint, g.node(name=name, mesh=g.mesh(name, [g.primitive(moved(hp, lambda p: sub(p, sk.pos(joint))), mat(g), colours=False)]))))
    sk.build(g, meshes, extra_nodes)
    idle = [("Spine", "translation", lambda t: [0, 0.012 * math.sin(2 * math.pi * t / 2.0), 0]),
            ("Tail", (0, 1, 0), wave(18, 4.0)), ("Tail", (1, 0, 0), wave(6, 2.0, 1)),
            ("Head", (0, 1, 0), wave(10, 4.0, 0.7)), ("Neck", (1, 0, 0), wave(3, 4.0))]
    sk.clip(g, "Idle", 4.0, idle, keys=32)
    for name, length, motions in clips:
        sk.clip(g, name, length, motions)
    g.write(path)


def lion(path):
    gold, mane_c, belly = (0.86, 0.62, 0.3, 1), (0.5, 0.26, 0.08, 1), (0.95, 0.82, 0.6, 1)

    def shade(p, n):
        k = max(0.0, min(1.0, (-n[1] - 0.2) * 2))
        return tuple(gold[i] * (1 - k) + belly[i] * k for i in range(4))
    head_c, body_c = [0, 1.05, 1.05], [0, 0.85, 0]
    mane = ellipsoid([0, 1.02, 0.9], [0.36, 0.4, 0.3], 12, 20, colour=solid(mane_c))
    tuft = ellipsoid([0, 0.45, -1.55], [0.07, 0.1, 0.07], 6, 10, colour=solid(mane_c))
    nose = Part()
    nose.extend(ellipsoid(add(head_c, [0, -0.06, 0.22]), [0.1, 0.08, 0.1], 8, 12))
    quadruped(path, body_c, [0.38, 0.36, 0.85], [[0, 0.95, 0.62], [0, 1.02, 0.85]], head_c, [0.22, 0.22, 0.26],
              [[0, 0.95, -0.8], [0, 0.8, -1.15], [0, 0.5, -1.5]], [(-0.2, 0.55), (0.2, 0.55), (-0.2, -0.55), (0.2, -0.55)],
              0.7, 0.1, shade, extra_parts=[(mane, "Neck"), (tuft, "Tail")],
              head_parts=[("Nose", "Head", nose, lambda g: pbr(g, "Nose", (0.35, 0.2, 0.15, 1), rough=0.4))],
              clips=[("Roar", 2.0, [("Neck", (1, 0, 0), bump(-25, 2.0)), ("Head", (1, 0, 0), bump(-20, 2.0, 0.2, 1.8)),
                                    ("Tail", (0, 1, 0), wave(30, 0.5))]),
                     ("Shake", 1.5, [("Head", (0, 0, 1), lambda t: 25 * math.sin(2 * math.pi * t / 0.3) * math.sin(math.pi * t / 1.5)),
                                     ("Neck", (0, 1, 0), lambda t: 10 * math.sin(2 * math.pi * t / 0.3 + 1) * math.sin(math.pi * t / 1.5))])])


def zebra(path):
    def shade(p, n):
        stripe = math.sin(p[2] * 22 + p[1] * 9) > 0.15 if p[2] > -0.9 else math.sin(p[1] * 25) > 0.2
        if p[1] < 0.35:
            stripe = math.sin(p[1] * 40) > 0.3
        return (0.06, 0.06, 0.07, 1) if stripe else (0.95, 0.94, 0.9, 1)
    head_c = [0, 1.55, 1.15]
    mane = tube([[0, 1.3, 0.6], [0, 1.45, 0.85], [0, 1.6, 1.02]], lambda t: 0.06, cols=8, colour=solid((0.05, 0.05, 0.05, 1)))
    mane = moved(mane, lambda p: add(p, [0, 0.1, -0.03]))
    ears = Part()
    for side in (-1, 1):
        ears.extend(ellipsoid(add(head_c, [side * 0.1, 0.2, -0.12]), [0.04, 0.1, 0.03], 6, 10))
    quadruped(path, [0, 1.05, 0], [0.3, 0.32, 0.72], [[0, 1.15, 0.55], [0, 1.35, 0.85]], head_c, [0.14, 0.15, 0.3],
              [[0, 1.15, -0.7], [0, 0.95, -0.9], [0, 0.7, -0.98]], [(-0.16, 0.5), (0.16, 0.5), (-0.16, -0.5), (0.16, -0.5)],
              0.9, 0.07, shade, extra_parts=[(mane, "Neck")],
              head_parts=[("Ears", "Head", ears, lambda g: pbr(g, "Ears", (0.1, 0.1, 0.1, 1)))],
              clips=[("Graze", 3.0, [("Neck", (1, 0, 0), bump(55, 3.0)), ("Head", (1, 0, 0), bump(25, 3.0, 0.3, 2.7)),
                                     ("Head", (0, 1, 0), lambda t: 8 * math.sin(2 * math.pi * t / 0.75))]),
                     ("Kick", 1.2, [("LegBL", (1, 0, 0), bump(-40, 1.2, 0.2, 0.8)), ("LegBR", (1, 0, 0), bump(-40, 1.2, 0.2, 0.8)),
                                    ("Spine", (1, 0, 0), bump(8, 1.2, 0.1, 0.9)), ("Tail", (1, 0, 0), bump(-30, 1.2))])])


def elephant(path):
    grey = (0.5, 0.48, 0.47, 1)
    head_c = [0, 2.2, 1.35]
    extra = {"EarL": ([0.38, 2.3, 1.15], "Head"), "EarR": ([-0.38, 2.3, 1.15], "Head"),
             "Trunk1": ([0, 2.0, 1.75], "Head")}
    ears = []
    for side, joint in ((1, "EarL"), (-1, "EarR")):
        e = ellipsoid([side * 0.62, 2.25, 1.12], [0.32, 0.5, 0.06], 10, 16, colour=solid((0.56, 0.5, 0.5, 1)))
        ears.append((e, joint))
    trunk = tube([[0, 2.05, 1.7], [0, 1.7, 1.92], [0, 1.2, 2.0], [0, 0.8, 2.08]], lambda t: 0.16 * (1 - 0.55 * t), cols=12,
                 colour=solid(grey))
    tusks = Part()
    for side in (-1, 1):
        tusks.extend(tube([[side * 0.2, 1.85, 1.7], [side * 0.24, 1.6, 1.95], [side * 0.2, 1.6, 2.2]], lambda t: 0.05 * (1 - 0.7 * t),
                          cols=8))
    g_parts = [(e, j) for e, j in ears]
    quadruped(path, [0, 1.9, 0], [0.8, 0.75, 1.25], [[0, 2.05, 0.95], [0, 2.15, 1.15]], head_c, [0.5, 0.5, 0.45],
              [[0, 2.0, -1.2], [0, 1.5, -1.35], [0, 1.1, -1.4]], [(-0.45, 0.7), (0.45, 0.7), (-0.45, -0.7), (0.45, -0.7)],
              1.4, 0.24, solid(grey), extra_parts=g_parts + [(trunk, "Trunk1")],
              head_parts=[("Tusks", "Head", tusks, lambda g: pbr(g, "Ivory", (0.95, 0.92, 0.82, 1), rough=0.3))],
              extra_joints=extra,
              clips=[("Trumpet", 2.5, [("Trunk1", (1, 0, 0), bump(-95, 2.5)), ("Head", (1, 0, 0), bump(-12, 2.5)),
                                       ("EarL", (0, 1, 0), bump(-25, 2.5)), ("EarR", (0, 1, 0), bump(25, 2.5))]),
                     ("Flap", 2.0, [("EarL", (0, 1, 0), lambda t: -35 * abs(math.sin(2 * math.pi * t / 1.0))),
                                    ("EarR", (0, 1, 0), lambda t: 35 * abs(math.sin(2 * math.pi * t / 1.0))),
                                    ("Trunk1", (0, 0, 1), wave(15, 1.0))])])


def astronaut(path):
    joints = {"Root": ([0, 0, 0], None), "Hips": ([0, 0.95, 0], "Root"), "Spine": ([0, 1.25, 0], "Hips"),
              "Head": ([0, 1.62, 0], "Spine"), "ArmL": ([0.3, 1.45, 0], "Spine"), "ArmR": ([-0.3, 1.45, 0], "Spine"),
              "LegL": ([0.13, 0.92, 0], "Hips"), "LegR": ([-0.13, 0.92, 0], "Hips")}
    sk = Skeleton(joints)
    ix = sk.index
    white, grey_c = (0.93, 0.93, 0.92, 1), (0.6, 0.6, 0.62, 1)

    def skin(p):
        if p[1] > 1.55:
            return (ix["Head"], 0, 0, 0), (1, 0, 0, 0)
        if abs(p[0]) > 0.24 and p[1] > 0.9:
            return (ix["ArmL" if p[0] > 0 else "ArmR"], 0, 0, 0), (1, 0, 0, 0)
        if p[1] < 0.9:
            return (ix["LegL" if p[0] > 0 else "LegR"], 0, 0, 0), (1, 0, 0, 0)
        return (ix["Spine"], ix["Hips"], 0, 0), (min(1.0, (p[1] - 0.9) / 0.4), 1 - min(1.0, (p[1] - 0.9) / 0.4), 0, 0)
    suit = Part()
    suit.extend(ellipsoid([0, 1.2, 0], [0.26, 0.36, 0.2], 12, 20, colour=solid(white), skin=skin))
    suit.extend(ellipsoid([0, 1.72, 0], [0.2, 0.21, 0.2], 12, 20, colour=solid(white), skin=skin))
    suit.extend(box([0, 1.25, -0.24], [0.4, 0.5, 0.18], colour=solid(grey_c), skin=skin))
    for side in (1, -1):
        suit.extend(tube([[side * 0.3, 1.45, 0], [side * 0.36, 1.15, 0.04], [side * 0.38, 0.88, 0.08]], lambda t: 0.085, cols=10,
                         colour=solid(white), skin=skin))
        suit.extend(ellipsoid([side * 0.38, 0.84, 0.09], [0.06, 0.07, 0.06], 6, 10, colour=solid(grey_c), skin=skin))
        suit.extend(tube([[side * 0.13, 0.95, 0], [side * 0.14, 0.5, 0.02], [side * 0.14, 0.1, 0]], lambda t: 0.1, cols=10,
                         colour=solid(white), skin=skin))
        suit.extend(box([side * 0.14, 0.05, 0.05], [0.16, 0.1, 0.28], colour=solid(grey_c), skin=skin))
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    suit_mat = pbr(g, "Suit", (1, 1, 1, 1), rough=0.85)
    visor = ellipsoid([0, 1.73, 0.1], [0.15, 0.12, 0.12], 10, 16)
    visor_mat = pbr(g, "Visor", (0.9, 0.65, 0.2, 1), metal=1.0, rough=0.15)
    visor_node = g.node(name="Visor", mesh=g.mesh("Visor", [g.primitive(moved(visor, lambda p: sub(p, joints["Head"][0])), visor_mat, colours=False)]))
    sk.build(g, [("Suit", g.mesh("Suit", [g.primitive(suit, suit_mat, skinned=True)]))], [("Head", visor_node)])
    sk.clip(g, "Idle", 3.0, [("Hips", "translation", lambda t: [0, 0.03 * abs(math.sin(math.pi * t / 1.5)), 0]),
                             ("ArmL", (0, 0, 1), wave(6, 3.0)), ("ArmR", (0, 0, 1), wave(-6, 3.0)),
                             ("Head", (0, 1, 0), wave(15, 3.0, 1))], keys=24)
    sk.clip(g, "Wave", 2.0, [("ArmR", (0, 0, 1), lambda t: -150 + 20 * math.sin(2 * math.pi * t / 0.5)),
                             ("Head", (0, 0, 1), wave(5, 1.0)),
                             ("Hips", "translation", lambda t: [0, 0.02 * abs(math.sin(math.pi * t / 1.0)), 0])], keys=32)
    g.write(path)


# ---- vehicles ----

def wheel(radius, width, tread=(0.12, 0.12, 0.13, 1), hub=(0.75, 0.75, 0.78, 1)):
    """A wheel whose axle is X, with a ridged tread."""
    profile = [(0.0, -width / 2), (radius * 0.55, -width / 2), (radius, -width / 2 + 0.02), (radius, width / 2 - 0.02),
               (radius * 0.55, width / 2), (0.0, width / 2)]

    def colour(p, n):
        ridge = math.sin(math.atan2(p[0], p[2]) * 12) > 0.3 and abs(n[1]) < 0.5
        return hub if math.hypot(p[0], p[2]) < radius * 0.6 else (tuple(c * 0.6 for c in tread[:3]) + (1,) if ridge else tread)
    w = lathe(profile, cols=32, colour=colour)
    return moved(w, rot_z(90), normal=rot_z(90))


def rover(path):
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    white = pbr(g, "Body", (0.88, 0.87, 0.84, 1), metal=0.2, rough=0.5)
    gold = pbr(g, "Foil", (0.85, 0.62, 0.2, 1), metal=1.0, rough=0.35)
    dark = pbr(g, "Dark", (0.12, 0.12, 0.13, 1), rough=0.6)
    panel = pbr(g, "Solar", (0.08, 0.12, 0.35, 1), metal=0.6, rough=0.25)
    tyre = pbr(g, "Wheel", (1, 1, 1, 1), rough=0.9)
    body = box([0, 0.75, 0], [1.1, 0.35, 1.7])
    deck = box([0, 0.97, -0.1], [1.3, 0.06, 1.5])
    mast = tube([[0.3, 0.98, 0.6], [0.3, 1.7, 0.6]], lambda t: 0.05, cols=10)
    head = box([0.3, 1.8, 0.65], [0.35, 0.18, 0.22])
    eyes = Part()
    for side in (-1, 1):
        eyes.extend(ellipsoid([0.3 + side * 0.08, 1.8, 0.77], [0.045, 0.045, 0.03], 6, 10))
    antenna = tube([[-0.35, 0.98, -0.5], [-0.35, 1.45, -0.5]], lambda t: 0.02, cols=8)
    dish = lathe([(0.0, 1.45), (0.22, 1.55), (0.24, 1.56)], cols=20)
    dish = placed(dish, [-0.35, 0, -0.5])
    legs = Part()
    for side in (-1, 1):
        legs.extend(tube([[side * 0.55, 0.7, 0.7], [side * 0.75, 0.45, 0.7]], lambda t: 0.04, cols=8))
        legs.extend(tube([[side * 0.55, 0.7, -0.7], [side * 0.75, 0.45, -0.7]], lambda t: 0.04, cols=8))
        legs.extend(tube([[side * 0.55, 0.65, 0], [side * 0.75, 0.45, 0]], lambda t: 0.04, cols=8))
    body_mesh = g.mesh("Rover", [g.primitive(body, gold, colours=False), g.primitive(deck, white, colours=False),
                                 g.primitive(mast, white, colours=False), g.primitive(head, white, colours=False),
                                 g.primitive(eyes, dark, colours=False), g.primitive(antenna, white, colours=False),
                                 g.primitive(dish, white, colours=False), g.primitive(legs, white, colours=False)])
    panel_mesh = g.mesh("Panel", [g.primitive(box([0, 1.02, -0.35], [1.5, 0.03, 0.8]), panel, colours=False)])
    wheel_mesh = g.mesh("Wheel", [g.primitive(wheel(0.26, 0.2), tyre)])
    children = [g.node(name="Panel", mesh=panel_mesh)]
    for name, x, z in (("FL", 0.82, 0.7), ("FR", -0.82, 0.7), ("ML", 0.82, 0.0), ("MR", -0.82, 0.0), ("BL", 0.82, -0.7),
                       ("BR", -0.82, -0.7)):
        # Turned half round so its own left is the rover's right: spun about it, it rolls forward.
        w = g.node(name="Wheel" + name, mesh=wheel_mesh, rotation=[0, 1, 0, 0])
        children.append(g.node(name="Pivot" + name, translation=[x, 0.26, z], children=[w]))
    root = g.node(name="Chassis", mesh=body_mesh, children=children)
    g.doc["scenes"][0]["nodes"] = [root]
    g.write(path)


def lander(path):
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    foil = pbr(g, "Foil", (0.9, 0.68, 0.22, 1), metal=1.0, rough=0.4)
    grey_m = pbr(g, "Ascent", (0.72, 0.72, 0.74, 1), metal=0.3, rough=0.5)
    dark = pbr(g, "Window", (0.05, 0.05, 0.08, 1), metal=0.5, rough=0.1)
    descent = lathe([(0.0, 1.0), (1.2, 1.0), (1.3, 1.3), (1.3, 2.0), (1.2, 2.2), (0.0, 2.2)], cols=8)
    ascent = lathe([(0.0, 2.2), (0.9, 2.2), (1.0, 2.6), (0.8, 3.3), (0.0, 3.4)], cols=10)
    window = Part()
    window.extend(ellipsoid([0.35, 2.9, 0.82], [0.18, 0.14, 0.05], 6, 10))
    window.extend(ellipsoid([-0.35, 2.9, 0.82], [0.18, 0.14, 0.05], 6, 10))
    legs = Part()
    for a in range(4):
        ang = math.radians(45 + a * 90)
        out = [math.sin(ang), 0, math.cos(ang)]
        legs.extend(tube([add(mul(out, 1.1), [0, 1.6, 0]), add(mul(out, 2.0), [0, 0.15, 0])], lambda t: 0.07, cols=8))
        pad = lathe([(0.0, 0.0), (0.35, 0.02), (0.32, 0.12), (0.0, 0.14)], cols=12)
        legs.extend(placed(pad, add(mul(out, 2.05), [0, 0, 0])))
    ladder = Part()
    for k in range(6):
        ladder.extend(box([0, 0.35 + k * 0.22, 1.72], [0.5, 0.04, 0.04]))
    mesh = g.mesh("Lander", [g.primitive(descent, foil, colours=False), g.primitive(ascent, grey_m, colours=False),
                             g.primitive(window, dark, colours=False), g.primitive(legs, grey_m, colours=False),
                             g.primitive(ladder, grey_m, colours=False)])
    g.doc["scenes"][0]["nodes"] = [g.node(name="Lander", mesh=mesh)]
    g.write(path)


def launcher(path):
    """12 m tall: "Lift" (raised by the launch clip) holds "Rocket" (shaken and flown)."""
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"

    def bands(p, n):
        if 7.0 < p[1] < 7.5 or 2.0 < p[1] < 2.3:
            return (0.1, 0.1, 0.12, 1)
        return (0.95, 0.95, 0.96, 1)
    hull = pbr(g, "Hull", (1, 1, 1, 1), metal=0.15, rough=0.35)
    red = pbr(g, "Nose", (0.85, 0.1, 0.07, 1), metal=0.1, rough=0.4)
    metal = pbr(g, "Engines", (0.35, 0.35, 0.38, 1), metal=1.0, rough=0.3)
    core = lathe([(0.0, 1.0), (0.75, 1.0), (0.75, 9.5), (0.7, 9.8)], cols=32, colour=bands)
    nose = lathe([(0.7, 9.8), (0.55, 10.8), (0.3, 11.6), (0.0, 12.1)], cols=32)
    boosters = Part()
    for a in range(4):
        ang = a * math.pi / 2 + math.pi / 4
        at = [math.sin(ang) * 1.05, 0, math.cos(ang) * 1.05]
        b = lathe([(0.0, 0.9), (0.32, 0.9), (0.32, 5.2), (0.0, 6.0)], cols=18, colour=bands)
        boosters.extend(placed(b, at))
    fins = Part()
    for a in range(4):
        f = box([0, 1.6, 0.95], [0.06, 1.2, 0.7])
        fins.extend(placed(f, [0, 0, 0], rot_y(a * 90)))
    bells = Part()
    for x, z in [(0, 0)] + [(math.sin(a * math.pi / 2 + math.pi / 4) * 1.05, math.cos(a * math.pi / 2 + math.pi / 4) * 1.05) for a in range(4)]:
        bells.extend(placed(lathe([(0.18, 1.0), (0.3, 0.6), (0.42, 0.2)], cols=16), [x, 0, z]))
    rocket_mesh = g.mesh("Rocket", [g.primitive(core, hull), g.primitive(nose, red, colours=False), g.primitive(boosters, hull),
                                    g.primitive(fins, red, colours=False), g.primitive(bells, metal, colours=False)])
    rocket = g.node(name="Rocket", mesh=rocket_mesh)
    lift = g.node(name="Lift", children=[rocket])
    g.doc["scenes"][0]["nodes"] = [lift]
    g.write(path)


# ---- the descent ----

def capsule_inside(path):
    """The cabin: a round room 3 m across, the window ahead (+Z) open onto the view."""
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    wall_m = pbr(g, "Wall", (0.5, 0.52, 0.56, 1), rough=0.6)
    panel_m = g.material(name="Panels", pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.1,
                                                               "roughnessFactor": 0.5, "baseColorTexture": {"index": 0}})
    g.doc["images"] = [{"uri": "../descent/panel.jpg"}]
    g.doc["textures"] = [{"source": 0}]
    seat_m = pbr(g, "Seat", (0.2, 0.25, 0.45, 1), rough=0.8)
    frame_m = pbr(g, "Frame", (0.25, 0.25, 0.27, 1), metal=0.8, rough=0.3)
    radius, top = 1.6, 2.4
    gap = math.radians(28)

    def wall_at(u, v):
        a = gap + u * (2 * math.pi - 2 * gap)
        y = -0.2 + v * (top + 0.2)
        r = radius * (1 - 0.3 * max(0.0, (y - 1.6) / 0.8) ** 2)
        d = [math.sin(a), 0, math.cos(a)]
        return [d[0] * r, y, d[2] * r], mul(d, -1)
    wall = grid(8, 40, wall_at)
    # Above and below the window the wall closes: a window 0.9 m high at eye height.
    def band(lo, hi):
        def at(u, v):
            a = -gap + u * 2 * gap
            y = lo + v * (hi - lo)
            d = [math.sin(a), 0, math.cos(a)]
            return [d[0] * radius, y, d[2] * radius], mul(d, -1)
        return grid(2, 8, at)
    wall.extend(band(-0.2, 0.95))
    wall.extend(band(1.85, 2.4))
    ceiling = flipped(lathe([(radius * 0.7, 2.4), (0.0, 2.6)], cols=24))
    floor = lathe([(radius, 0.0), (0.0, 0.0)], cols=24)  # from the rim inwards: facing up
    panels = Part()
    for k, a in enumerate((-80, -45, 45, 80)):
        def at(u, v, a=a):
            ang = math.radians(a) + (u - 0.5) * 0.5
            y = 1.0 + v * 0.8
            d = [math.sin(ang), 0, math.cos(ang)]
            return [d[0] * (radius - 0.05), y, d[2] * (radius - 0.05)], mul(d, -1)
        panels.extend(grid(2, 6, at))
    seats = Part()
    for x in (-0.55, 0.55):
        seats.extend(box([x, 0.45, -0.3], [0.5, 0.12, 0.55]))
        seats.extend(box([x, 0.85, -0.6], [0.5, 0.7, 0.1]))
    window_frame = Part()
    for y in (0.95, 1.85):
        window_frame.extend(box([0, y, radius - 0.02], [2 * radius * math.sin(gap) + 0.1, 0.08, 0.1]))
    for side in (-1, 1):
        window_frame.extend(box([side * radius * math.sin(gap), 1.4, radius * math.cos(gap)], [0.08, 1.0, 0.1]))
    mesh = g.mesh("Cabin", [g.primitive(wall, wall_m, colours=False), g.primitive(ceiling, wall_m, colours=False),
                            g.primitive(floor, frame_m, colours=False), g.primitive(panels, panel_m, colours=False),
                            g.primitive(seats, seat_m, colours=False), g.primitive(window_frame, frame_m, colours=False)])
    g.doc["scenes"][0]["nodes"] = [g.node(name="Cabin", mesh=mesh)]
    g.write(path)


def capsule_outside(path):
    """The capsule hanging under its canopy; the canopy's lines meet at the capsule's top."""
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    shell = pbr(g, "Shell", (0.85, 0.85, 0.88, 1), metal=0.5, rough=0.35)
    shield = pbr(g, "Heat shield", (0.35, 0.22, 0.12, 1), rough=0.9)
    line_m = pbr(g, "Lines", (0.9, 0.9, 0.85, 1))
    canopy_m = g.material(name="Canopy", doubleSided=True,
                          pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 0.8,
                                                "baseColorTexture": {"index": 0}})
    g.doc["images"] = [{"uri": "../descent/canopy.png"}]
    g.doc["textures"] = [{"source": 0}]
    body = lathe([(1.5, 0.3), (1.45, 0.5), (0.6, 2.3), (0.45, 2.4), (0.0, 2.45)], cols=32)
    heat = lathe([(0.0, 0.0), (1.3, 0.12), (1.5, 0.3)], cols=32)
    windows = Part()
    for a in (-35, 35):
        windows.extend(placed(ellipsoid([0, 1.2, 1.05], [0.18, 0.22, 0.05], 6, 10), [0, 0, 0], rot_y(a)))
    canopy_r, canopy_y = 7.0, 14.0

    def dome(u, v):
        a = u * 2 * math.pi
        ph = v * math.radians(75)
        r = canopy_r * math.sin(ph + math.radians(15))
        y = canopy_y + 3.5 * math.cos(ph + math.radians(15)) * (1 if v < 1 else 1)
        n = [math.sin(a) * math.sin(ph), math.cos(ph), math.cos(a) * math.sin(ph)]
        return [math.sin(a) * r, y, math.cos(a) * r], n
    canopy = grid(8, 32, dome)
    lines = Part()
    for k in range(12):
        a = k * 2 * math.pi / 12
        rim = [math.sin(a) * canopy_r * math.sin(math.radians(90)), canopy_y + 3.5 * math.cos(math.radians(90)),
               math.cos(a) * canopy_r * math.sin(math.radians(90))]
        lines.extend(tube([[0, 2.45, 0], rim], lambda t: 0.025, rows=2, cols=5))
    mesh = g.mesh("Capsule", [g.primitive(body, shell, colours=False), g.primitive(heat, shield, colours=False),
                              g.primitive(windows, pbr(g, "Glass", (0.05, 0.08, 0.12, 1), metal=0.6, rough=0.1), colours=False),
                              g.primitive(lines, line_m, colours=False)])
    canopy_mesh = g.mesh("Canopy", [g.primitive(canopy, canopy_m, colours=False)])
    g.doc["scenes"][0]["nodes"] = [g.node(name="Capsule", mesh=mesh), g.node(name="Canopy", mesh=canopy_mesh)]
    g.write(path)


# ---- scenery ----

def noisy(part, amount, seed, scale=3.0):
    rnd = random.Random(seed)
    waves = [(rnd.uniform(0.5, 1.5) * scale, rnd.uniform(0.5, 1.5) * scale, rnd.uniform(0.5, 1.5) * scale, rnd.uniform(0, 6)) for _ in range(5)]

    def f(p):
        return sum(math.sin(p[0] * a + p[1] * b + p[2] * c + ph) for a, b, c, ph in waves) / len(waves)
    out = Part()
    out.extend(part)
    out.p = [add(p, mul(n, amount * f(p))) for p, n in zip(part.p, part.n)]
    return out


def cave(path):
    """A rock chamber 24 m wide and 8 m high seen from inside, its floor a little below y = 0."""
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    rock = g.material(name="Rock", pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                          "roughnessFactor": 0.85, "baseColorTexture": {"index": 0}})
    floor_m = g.material(name="Floor", pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                              "roughnessFactor": 0.9, "baseColorTexture": {"index": 1}})
    water = pbr(g, "Water", (0.1, 0.35, 0.45, 1), metal=0.1, rough=0.05)
    g.doc["images"] = [{"uri": "../cave/rock.jpg"}, {"uri": "../cave/floor.jpg"}]
    g.doc["textures"] = [{"source": 0}, {"source": 1}]

    def dome(u, v):
        a = u * 2 * math.pi
        ph = v * math.pi / 2
        d = [math.cos(ph) * math.sin(a), math.sin(ph), math.cos(ph) * math.cos(a)]
        return [d[0] * 12, d[1] * 8 - 0.3, d[2] * 12], d
    shell = noisy(grid(24, 64, dome), 0.9, 1, 0.6)
    shell.uv = [[uv[0] * 8, uv[1] * 3] for uv in shell.uv]
    shell = flipped(shell)

    def ground(u, v):
        x, z = (u - 0.5) * 24, (v - 0.5) * 24
        y = -0.3 + 0.12 * math.sin(x * 0.9) * math.cos(z * 0.7) + 0.06 * math.sin(x * 2.3 + z * 1.7)
        return [x, y, z], [0, 1, 0]
    floor = grid(40, 40, ground)
    floor.uv = [[uv[0] * 6, uv[1] * 6] for uv in floor.uv]
    pool = lathe([(2.6, -0.18), (0.0, -0.18)], cols=32)
    pool = moved(pool, lambda p: add([p[0] * 1.3, p[1], p[2]], [2.5, 0, 4.5]), normal=lambda n: [0, 1, 0])
    mesh = g.mesh("Cave", [g.primitive(shell, rock, colours=False), g.primitive(floor, floor_m, colours=False),
                           g.primitive(pool, water, colours=False)])
    g.doc["scenes"][0]["nodes"] = [g.node(name="Chamber", mesh=mesh)]
    g.write(path)


def single(path, name, part, material):
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    mat = material(g)
    g.doc["scenes"][0]["nodes"] = [g.node(name=name, mesh=g.mesh(name, [g.primitive(part, mat)]))]
    g.write(path)


def stalactite(path):
    """One metre long, hanging from its origin down to its tip at y = -1."""
    def shade(p, n):
        k = -p[1]
        return (0.7 - 0.2 * k, 0.6 - 0.15 * k, 0.5 - 0.1 * k, 1)
    cone = lathe([(0.0, -1.0), (0.04, -0.92), (0.1, -0.6), (0.16, -0.25), (0.2, 0.0), (0.0, 0.05)], cols=14, colour=shade)
    single(path, "Stalactite", noisy(cone, 0.015, 3, 12), lambda g: pbr(g, "Dripstone", (1, 1, 1, 1), rough=0.45))


def crystal(path):
    c = Part()
    rnd = random.Random(5)
    for k in range(5):
        tall = rnd.uniform(0.4, 0.9)
        prism = lathe([(0.0, 0.0), (0.08, 0.02), (0.08, tall), (0.0, tall + 0.12)], cols=6)
        c.extend(placed(prism, [rnd.uniform(-0.15, 0.15), 0, rnd.uniform(-0.15, 0.15)],
                        lambda p, a=rnd.uniform(-25, 25), b=rnd.uniform(0, 360): rot_y(b)(rot_z(a)(p))))
    single(path, "Crystal", c, lambda g: g.material(name="Crystal", emissiveFactor=[0.5, 0.25, 0.9],
                                                   pbrMetallicRoughness={"baseColorFactor": [0.6, 0.45, 1.0, 1],
                                                                         "metallicFactor": 0.2, "roughnessFactor": 0.1}))


def boulder(path):
    b = noisy(ellipsoid([0, 0.35, 0], [0.6, 0.45, 0.5], 12, 18), 0.09, 7, 4)
    single(path, "Boulder", b, lambda g: pbr(g, "Stone", (0.55, 0.3, 0.18, 1), rough=0.95))


def acacia(path):
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    bark = pbr(g, "Bark", (0.35, 0.24, 0.15, 1), rough=0.9)
    leaves = pbr(g, "Leaves", (0.32, 0.45, 0.16, 1), rough=0.85)
    trunk = tube([[0, 0, 0], [0.2, 1.6, 0], [0.1, 3.0, 0.1]], lambda t: 0.18 * (1 - 0.5 * t), cols=10)
    for a in (0, 120, 240):
        trunk.extend(placed(tube([[0, 2.6, 0], [1.2, 3.6, 0]], lambda t: 0.07, cols=8), [0.1, 0, 0.1], rot_y(a)))
    crown = noisy(ellipsoid([0.1, 3.8, 0.1], [2.6, 0.55, 2.3], 10, 24), 0.12, 9, 2)
    g.doc["scenes"][0]["nodes"] = [g.node(name="Acacia", mesh=g.mesh("Acacia", [g.primitive(trunk, bark, colours=False),
                                                                                g.primitive(crown, leaves, colours=False)]))]
    g.write(path)


def flag(path):
    g = Gltf()
    g.doc["asset"]["generator"] = "arbook scripts/make_fieldtrip_models.py"
    pole = tube([[0, 0, 0], [0, 2.2, 0]], lambda t: 0.025, cols=8)
    cloth = grid(4, 8, lambda u, v: ([u * 0.9, 1.55 + v * 0.55, 0.03 * math.sin(u * 6)], [0, 0, 1]),
                 colour=lambda p, n: (0.85, 0.1, 0.1, 1) if int((p[1] - 1.55) / 0.11) % 2 else (0.95, 0.95, 0.95, 1))
    g.doc["scenes"][0]["nodes"] = [g.node(name="Flag", mesh=g.mesh("Flag", [
        g.primitive(pole, pbr(g, "Pole", (0.8, 0.8, 0.82, 1), metal=0.9, rough=0.3), colours=False),
        g.primitive(cloth, pbr(g, "Cloth", (1, 1, 1, 1), doubleSided=True))]))]
    g.write(path)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("lion", lion), ("zebra", zebra), ("elephant", elephant), ("astronaut", astronaut), ("rover", rover),
                       ("lander", lander), ("launcher", launcher), ("capsule_inside", capsule_inside),
                       ("capsule_outside", capsule_outside), ("cave", cave), ("stalactite", stalactite), ("crystal", crystal),
                       ("boulder", boulder), ("acacia", acacia), ("flag", flag)):
        make(os.path.join(OUT, name + ".glb"))
