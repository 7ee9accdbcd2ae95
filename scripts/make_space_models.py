#!/usr/bin/env python3
"""Writes the demo book's space and globe models as binary glTF files (content/demo/assets/space):

  sphere.glb          a smooth sphere of radius 0.5 with the equirectangular texture layout of the
                      engine's own sphere (u east from -X, v from the south pole up), for planets
                      large on screen
  terrain.glb         the landscape of the "Mountains" page: the heights the page's contour map was
                      drawn from (the same noise as scripts/make_space_images.cpp), coloured by
                      height like the map, with a lake; it stands on the page over the map
  rings.glb           flat rings for a giant planet, u running outward as the ring texture is laid out
  cloud.glb           a soft white cloud
  figures/*.glb       the globe's pop-up figures: trees, a pine, a palm, a mountain and an iceberg,
                      and six animals (penguin, polar bear, elephant, giraffe, kangaroo, whale)

Each figure stands on y = 0, about one unit tall, facing +Z. Uses the glTF writer and shape helpers
of scripts/make_demo_models.py. Run it from anywhere: python3 scripts/make_space_models.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_demo_models as m  # noqa: E402

# Figures are small on the globe: coarse shapes keep their files small.
_ellipsoid, _tube, _lathe = m.ellipsoid, m.tube, m.lathe
m.ellipsoid = lambda c, r, rows=7, cols=12, **kw: _ellipsoid(c, r, rows=rows, cols=cols, **kw)
m.tube = lambda pts, radius, rows=None, cols=8, **kw: _tube(pts, radius, rows=rows or (len(pts) - 1) * 2, cols=cols, **kw)
m.lathe = lambda profile, cols=12, **kw: _lathe(profile, cols=cols, **kw)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "demo", "assets", "space")


def matte(g, name="Matte", rough=0.85):
    return g.material(name=name, pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                       "roughnessFactor": rough})


def single(path, parts, name, rough=0.85):
    g = m.Gltf()
    mat = matte(g, rough=rough)
    body = m.Part()
    for p in parts:
        body.extend(p)
    node = g.node(name=name, mesh=g.mesh(name, [g.primitive(body, mat)]))
    g.doc["scenes"][0]["nodes"] = [node]
    g.write(path)


def paint(rgb):
    return lambda p, n: (rgb[0], rgb[1], rgb[2], 1)


# ---- the sphere ----

def sphere(path, slices=72, stacks=40):
    # glTF mirrors X on import and flips v: written so, it lands on the engine's own layout.
    def at(u, v):
        theta = math.pi * v
        phi = 2 * math.pi * u
        n = [math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi)]
        g = [-n[0], n[1], n[2]]
        return [c * 0.5 for c in g], g
    part = m.grid(stacks, slices, at)
    part.uv = [[u, v] for u, v in part.uv]
    g = m.Gltf()
    node = g.node(name="Sphere", mesh=g.mesh("Sphere", [g.primitive(part, matte(g), colours=False)]))
    g.doc["scenes"][0]["nodes"] = [node]
    g.write(path)


# ---- the landscape: scripts/make_space_images.cpp's noise, to the bit ----

M32 = 0xFFFFFFFF


def hash3(x, y, z, seed):
    h = ((x & M32) * 374761393 + (y & M32) * 668265263 + (z & M32) * 2246822519 + (seed & M32) * 3266489917) & M32
    h = ((h ^ (h >> 13)) * 1274126177) & M32
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF)


def smooth(t):
    return t * t * (3 - 2 * t)


def noise(x, y, z, seed):
    ix, iy, iz = math.floor(x), math.floor(y), math.floor(z)
    fx, fy, fz = smooth(x - ix), smooth(y - iy), smooth(z - iz)
    h = lambda dx, dy, dz: hash3(ix + dx, iy + dy, iz + dz, seed)
    lerp = lambda a, b, t: a + (b - a) * t
    return lerp(lerp(lerp(h(0, 0, 0), h(1, 0, 0), fx), lerp(h(0, 1, 0), h(1, 1, 0), fx), fy),
                lerp(lerp(h(0, 0, 1), h(1, 0, 1), fx), lerp(h(0, 1, 1), h(1, 1, 1), fx), fy), fz)


def fbm(x, y, z, seed, octaves=5):
    s, a, total = 0.0, 0.5, 0.0
    for i in range(octaves):
        s += a * noise(x, y, z, seed + i * 17)
        total += a
        x, y, z = x * 2.03, y * 2.03, z * 2.03
        a *= 0.5
    return s / total


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return [a[i] + (b[i] - a[i]) * t for i in range(3)]


PAGE_W, PAGE_H, PAGE_M = 480, 680, 0.2 / 480  # pixels, and metres a pixel
LAKE = 0.36


def height(i, j):
    return fbm(i / 90.0, j / 90.0, 0.5, 101, 4)


def terrain(path, cols=48, rows=62):
    """Over the map (pixels 0..480 x 60..680) in page metres: x right, z up the page, y out of it.
    One unit of the model is one metre; heights are at most about three centimetres."""
    # Greens in the valleys, grass and sand up the slopes, brown and grey rock, snow on the peaks.
    bands = [(LAKE, [0.72, 0.68, 0.48]), (0.4, [0.3, 0.6, 0.24]), (0.48, [0.42, 0.66, 0.3]), (0.54, [0.7, 0.66, 0.36]),
             (0.6, [0.58, 0.42, 0.26]), (0.66, [0.5, 0.47, 0.44]), (0.71, [0.97, 0.97, 1.0])]
    def lift(h):
        return max(h - LAKE, 0.0) * 0.05
    def at(u, v):
        i, j = u * PAGE_W, 60 + v * (PAGE_H - 60)
        e = 1.0
        hx = (lift(height(i + e, j)) - lift(height(i - e, j))) / (2 * e * PAGE_M)
        hz = (lift(height(i, j + e)) - lift(height(i, j - e))) / (2 * e * PAGE_M)
        p = [(i - PAGE_W / 2) * PAGE_M, lift(height(i, j)), (PAGE_H / 2 - j) * PAGE_M]
        # glTF mirrors X: written mirrored, it lands the right way round.
        return [-p[0], p[1], p[2]], m.norm([hx, 1.0, hz])
    def colour(p, n):
        i = PAGE_W / 2 - p[0] / PAGE_M
        j = PAGE_H / 2 - p[2] / PAGE_M
        h = height(i, j)
        c = bands[-1][1]
        for (h0, c0), (h1, c1) in zip(bands, bands[1:]):
            if h <= h1:
                c = mix(c0, c1, (h - h0) / (h1 - h0))
                break
        return (c[0], c[1], c[2], 1)
    land = m.grid(rows, cols, at, colour=colour)
    g = m.Gltf()
    ground = g.material(name="Land", pbrMetallicRoughness={"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0,
                                                            "roughnessFactor": 0.9})
    water = g.material(name="Lake", pbrMetallicRoughness={"baseColorFactor": [0.25, 0.55, 0.9, 0.78],
                                                           "metallicFactor": 0, "roughnessFactor": 0.2},
                       alphaMode="BLEND")
    lake = m.grid(1, 1, lambda u, v: ([-(u - 0.5) * PAGE_W * PAGE_M, 0.0015, (0.5 - v) * (PAGE_H - 60) * PAGE_M - 30 * PAGE_M],
                                      [0, 1, 0]))
    land_node = g.node(name="Land", mesh=g.mesh("Land", [g.primitive(land, ground)]))
    lake_node = g.node(name="Lake", mesh=g.mesh("Lake", [g.primitive(lake, water, colours=False)]))
    g.doc["scenes"][0]["nodes"] = [land_node, lake_node]
    g.write(path)


def rings(path, inner=0.55, segments=96):
    """Flat rings of outer radius 1 in the X-Z plane, u running from the inner edge out (the ring
    texture's layout), seen from both sides."""
    def at(u, v):
        r = inner + (1 - inner) * v
        a = 2 * math.pi * u
        return [-math.cos(a) * r, 0.0, math.sin(a) * r], [0, 1, 0]
    part = m.grid(1, segments, at)
    part.uv = [[v, u] for u, v in part.uv]
    g = m.Gltf()
    node = g.node(name="Rings", mesh=g.mesh("Rings", [g.primitive(part, matte(g), colours=False)]))
    g.doc["scenes"][0]["nodes"] = [node]
    g.write(path)


def cloud(path):
    white = paint((1, 1, 1))
    puffs = [([0, 0.35, 0], [0.45, 0.32, 0.35]), ([0.4, 0.28, 0.05], [0.35, 0.26, 0.3]),
             ([-0.42, 0.26, -0.05], [0.33, 0.24, 0.28]), ([0.1, 0.55, -0.05], [0.3, 0.26, 0.26])]
    single(path, [m.ellipsoid(c, r, colour=white) for c, r in puffs], "Cloud", rough=1.0)


# ---- the figures ----

def tree(path):
    trunk = m.tube([[0, 0, 0], [0, 0.45, 0]], lambda t: 0.07 - 0.02 * t, colour=paint((0.45, 0.28, 0.14)))
    crowns = [m.ellipsoid(c, r, colour=paint(col)) for c, r, col in (
        ([0, 0.62, 0], [0.32, 0.3, 0.32], (0.25, 0.62, 0.22)), ([0.16, 0.78, 0.05], [0.2, 0.2, 0.2], (0.32, 0.7, 0.26)),
        ([-0.15, 0.74, -0.05], [0.2, 0.18, 0.2], (0.2, 0.55, 0.2)))]
    single(path, [trunk] + crowns, "Tree")


def pine(path):
    trunk = m.tube([[0, 0, 0], [0, 0.25, 0]], lambda t: 0.05, colour=paint((0.4, 0.25, 0.12)))
    tiers = [m.lathe([(0.3 - 0.06 * k, 0.18 + 0.22 * k), (0.0, 0.52 + 0.22 * k)], colour=paint((0.1, 0.42 - 0.03 * k, 0.2)))
             for k in range(3)]
    single(path, [trunk] + tiers, "Pine")


def palm(path):
    bend = [[0.03 * t * t * 10, 0.8 * t, 0] for t in (0, 0.25, 0.5, 0.75, 1.0)]
    trunk = m.tube(bend, lambda t: 0.05 - 0.015 * t, colour=paint((0.55, 0.4, 0.22)))
    top = bend[-1]
    leaves = []
    for k in range(6):
        a = k * math.pi / 3
        d = [math.cos(a), 0, math.sin(a)]
        leaves.append(m.ellipsoid(m.add(top, [d[0] * 0.22, -0.05, d[2] * 0.22]), [0.22 if abs(d[0]) > 0.5 else 0.08, 0.03,
                                  0.22 if abs(d[2]) > 0.5 else 0.08], colour=paint((0.2, 0.6, 0.2))))
    single(path, [trunk] + leaves, "Palm")


def mountain(path):
    def rock(p, n):
        return (0.97, 0.97, 1, 1) if p[1] > 0.62 else (0.5 - p[1] * 0.1, 0.44 - p[1] * 0.1, 0.4, 1)
    peak = m.lathe([(0.5, 0.0), (0.42, 0.15), (0.26, 0.5), (0.12, 0.78), (0.0, 0.92)], cols=7, colour=rock)
    side = m.lathe([(0.3, 0.0), (0.18, 0.3), (0.0, 0.52)], cols=6, colour=rock)
    for p in side.p:
        p[0] += 0.38
    single(path, [peak, side], "Mountain", rough=0.95)


def iceberg(path):
    ice = lambda p, n: (0.85, 0.95, 1.0, 1) if p[1] > 0.05 else (0.45, 0.75, 0.9, 1)
    single(path, [m.lathe([(0.5, 0.0), (0.45, 0.3), (0.3, 0.6), (0.12, 0.75), (0.0, 0.7)], cols=6, colour=ice)], "Iceberg",
           rough=0.4)


def legs(xs, zs, height, radius, colour):
    return [m.tube([[x, 0, z], [x, height, z]], lambda t: radius, cols=8, colour=colour) for x in xs for z in zs]


def penguin(path):
    black, white, orange = paint((0.08, 0.08, 0.1)), paint((0.97, 0.97, 0.97)), paint((1.0, 0.55, 0.1))
    parts = [m.ellipsoid([0, 0.42, 0], [0.24, 0.4, 0.22], colour=black),
             m.ellipsoid([0, 0.38, 0.09], [0.18, 0.32, 0.15], colour=white),
             m.ellipsoid([0, 0.86, 0.02], [0.15, 0.14, 0.15], colour=black),
             m.ellipsoid([0.06, 0.9, 0.13], [0.03, 0.03, 0.02], colour=white),
             m.ellipsoid([-0.06, 0.9, 0.13], [0.03, 0.03, 0.02], colour=white),
             m.tube([[0, 0.85, 0.12], [0, 0.83, 0.24]], lambda t: 0.04 * (1 - t) + 0.005, colour=orange),
             m.ellipsoid([0.1, 0.02, 0.06], [0.07, 0.025, 0.1], colour=orange),
             m.ellipsoid([-0.1, 0.02, 0.06], [0.07, 0.025, 0.1], colour=orange),
             m.ellipsoid([0.24, 0.45, 0], [0.04, 0.22, 0.08], colour=black),
             m.ellipsoid([-0.24, 0.45, 0], [0.04, 0.22, 0.08], colour=black)]
    single(path, parts, "Penguin")


def polar_bear(path):
    fur = paint((0.96, 0.95, 0.9))
    parts = [m.ellipsoid([0, 0.42, 0], [0.22, 0.22, 0.42], colour=fur),
             m.ellipsoid([0, 0.5, 0.46], [0.15, 0.14, 0.17], colour=fur),
             m.ellipsoid([0, 0.46, 0.62], [0.07, 0.06, 0.06], colour=fur),
             m.ellipsoid([0, 0.47, 0.68], [0.03, 0.025, 0.02], colour=paint((0.05, 0.05, 0.05))),
             m.ellipsoid([0.09, 0.63, 0.44], [0.04, 0.04, 0.02], colour=fur),
             m.ellipsoid([-0.09, 0.63, 0.44], [0.04, 0.04, 0.02], colour=fur)]
    parts += legs([-0.13, 0.13], [-0.25, 0.25], 0.3, 0.08, fur)
    single(path, parts, "Polar bear")


def elephant(path):
    grey = paint((0.55, 0.55, 0.58))
    parts = [m.ellipsoid([0, 0.62, 0], [0.3, 0.3, 0.45], colour=grey),
             m.ellipsoid([0, 0.8, 0.5], [0.22, 0.22, 0.2], colour=grey),
             m.ellipsoid([0.24, 0.82, 0.42], [0.05, 0.2, 0.16], colour=paint((0.6, 0.52, 0.55))),
             m.ellipsoid([-0.24, 0.82, 0.42], [0.05, 0.2, 0.16], colour=paint((0.6, 0.52, 0.55))),
             m.tube([[0, 0.75, 0.66], [0, 0.55, 0.74], [0, 0.3, 0.76], [0, 0.18, 0.82]], lambda t: 0.07 - 0.035 * t, colour=grey),
             m.tube([[0.1, 0.66, 0.62], [0.12, 0.6, 0.76]], lambda t: 0.025, cols=6, colour=paint((0.97, 0.95, 0.88))),
             m.tube([[-0.1, 0.66, 0.62], [-0.12, 0.6, 0.76]], lambda t: 0.025, cols=6, colour=paint((0.97, 0.95, 0.88)))]
    parts += legs([-0.17, 0.17], [-0.25, 0.25], 0.45, 0.1, grey)
    single(path, parts, "Elephant")


def giraffe(path):
    def spotted(p, n):
        s = math.sin(p[0] * 40) * math.sin(p[1] * 40) * math.sin(p[2] * 40)
        return (0.55, 0.33, 0.12, 1) if s > 0.25 else (0.96, 0.78, 0.3, 1)
    parts = [m.ellipsoid([0, 0.62, 0], [0.16, 0.16, 0.3], colour=spotted),
             m.tube([[0, 0.66, 0.2], [0, 1.0, 0.3], [0, 1.3, 0.36]], lambda t: 0.07 - 0.02 * t, colour=spotted),
             m.ellipsoid([0, 1.34, 0.44], [0.07, 0.07, 0.13], colour=paint((0.96, 0.78, 0.3))),
             m.tube([[0.04, 1.38, 0.38], [0.05, 1.48, 0.37]], lambda t: 0.015, cols=6, colour=paint((0.5, 0.3, 0.1))),
             m.tube([[-0.04, 1.38, 0.38], [-0.05, 1.48, 0.37]], lambda t: 0.015, cols=6, colour=paint((0.5, 0.3, 0.1)))]
    parts += legs([-0.09, 0.09], [-0.18, 0.18], 0.55, 0.035, spotted)
    single(path, parts, "Giraffe")


def kangaroo(path):
    brown = paint((0.72, 0.45, 0.25))
    parts = [m.ellipsoid([0, 0.45, 0], [0.16, 0.26, 0.18], colour=brown),
             m.ellipsoid([0, 0.78, 0.08], [0.09, 0.1, 0.12], colour=brown),
             m.ellipsoid([0.05, 0.92, 0.04], [0.025, 0.08, 0.02], colour=brown),
             m.ellipsoid([-0.05, 0.92, 0.04], [0.025, 0.08, 0.02], colour=brown),
             m.tube([[0, 0.3, -0.12], [0, 0.12, -0.35], [0, 0.04, -0.55]], lambda t: 0.07 - 0.05 * t, colour=brown),
             m.ellipsoid([0.1, 0.04, 0.1], [0.05, 0.04, 0.16], colour=brown),
             m.ellipsoid([-0.1, 0.04, 0.1], [0.05, 0.04, 0.16], colour=brown),
             m.ellipsoid([0, 0.38, 0.15], [0.09, 0.1, 0.05], colour=paint((0.85, 0.65, 0.45)))]
    single(path, parts, "Kangaroo")


def whale(path):
    def body(p, n):
        return (0.92, 0.92, 0.95, 1) if n[1] < -0.35 else (0.2, 0.35, 0.6, 1)
    parts = [m.ellipsoid([0, 0.25, 0], [0.22, 0.2, 0.55], colour=body),
             m.tube([[0, 0.25, -0.5], [0, 0.3, -0.75]], lambda t: 0.1 - 0.07 * t, colour=paint((0.2, 0.35, 0.6))),
             m.ellipsoid([0.14, 0.32, -0.8], [0.16, 0.025, 0.07], colour=paint((0.2, 0.35, 0.6))),
             m.ellipsoid([-0.14, 0.32, -0.8], [0.16, 0.025, 0.07], colour=paint((0.2, 0.35, 0.6))),
             m.ellipsoid([0.1, 0.3, 0.42], [0.03, 0.03, 0.02], colour=paint((0.05, 0.05, 0.05))),
             m.ellipsoid([-0.1, 0.3, 0.42], [0.03, 0.03, 0.02], colour=paint((0.05, 0.05, 0.05))),
             m.tube([[0, 0.42, 0.25], [0, 0.62, 0.25], [0, 0.72, 0.25]], lambda t: 0.02 + 0.04 * t, colour=paint((0.75, 0.9, 1.0)))]
    single(path, parts, "Whale")


if __name__ == "__main__":
    figures = os.path.join(OUT, "figures")
    os.makedirs(figures, exist_ok=True)
    sphere(os.path.join(OUT, "sphere.glb"))
    terrain(os.path.join(OUT, "terrain.glb"))
    rings(os.path.join(OUT, "rings.glb"))
    cloud(os.path.join(OUT, "cloud.glb"))
    for name, make in (("tree", tree), ("pine", pine), ("palm", palm), ("mountain", mountain), ("iceberg", iceberg),
                       ("penguin", penguin), ("polar-bear", polar_bear), ("elephant", elephant), ("giraffe", giraffe),
                       ("kangaroo", kangaroo), ("whale", whale)):
        make(os.path.join(figures, name + ".glb"))
