#pragma once
// Ground from a height map: a grid of `resolution` × `resolution` squares `size.x` by `size.z`
// wide, centred on its origin, each point raised by the map's brightness there (bilinear) times
// `size.y`, with normals from the slopes and the map's texture layout (times `uvScale`, for a
// tiled ground texture). Front faces look up, so mesh colliders hit it from above.
//
// In content a terrain file (assets/mars.terrain.json) is a mesh, for a MeshFilter and a
// MeshCollider:  {"heightmap": "assets/mars-height.png", "size": [40, 3, 40], "resolution": 96}

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"

namespace arbook {

class Mesh;

class HeightmapTerrain {
public:
    static constexpr int kMaxResolution = 512;

    // `height01(u, v)`, u and v in [0, 1] along x and z, gives 0 for the lowest ground, 1 for the
    // highest.
    static std::unique_ptr<Mesh> Build(const std::function<float(float u, float v)>& height01,
                                       const Vec3& size, int resolution, float uvScale = 1,
                                       std::string name = "Terrain");
};

}  // namespace arbook
