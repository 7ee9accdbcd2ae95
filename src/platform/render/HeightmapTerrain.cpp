/*
 * Builds a grid mesh from a height function, and registers a loader that feeds it from a JSON file
 * and an image. The loader checks the JSON values first, then decodes the image and passes Build a
 * sampler over its pixels. Code after each check counts on Fail not returning.
 */
#include "platform/render/HeightmapTerrain.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/import/ImageImporter.h"
#include "platform/content/import/ImportError.h"
#include "platform/render/Mesh.h"

namespace arbook {

std::unique_ptr<Mesh> HeightmapTerrain::Build(const std::function<float(float, float)>& height01,
                                              const Vec3& size, int resolution, float uvScale,
                                              std::string name) {
    const int n = std::clamp(resolution, 1, kMaxResolution);
    // A line of n squares has n + 1 points: resolution 64 gives 65 by 65 = 4225 vertices and 8192
    // triangles. The clamp above turns zero or a negative resolution into one square.
    const int row = n + 1;
    std::vector<Vec3> vertices(size_t(row) * row);
    std::vector<Vec2> uvs(vertices.size());
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            // x and z are centred on the origin but y is not: height 0 lies at y = 0. Points are
            // stored row by row along x, the layout that the normals and triangles below index
            // into.
            vertices[size_t(j) * row + i] =
                Vec3((u - 0.5f) * size.x, height01(u, v) * size.y, (v - 0.5f) * size.z);
            uvs[size_t(j) * row + i] = Vec2(u, v) * uvScale;
        }
    // Normals from central differences of the heights, so the shading has no facets.
    std::vector<Vec3> normals(vertices.size());
    // The slopes divide by these steps, so width and depth must not be zero. The loader enforces
    // that; other callers have to see to it themselves.
    const float dx = size.x / float(n), dz = size.z / float(n);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            auto h = [&](int a, int b) {
                return vertices[size_t(std::clamp(b, 0, n)) * row + std::clamp(a, 0, n)].y;
            };
            // The divisor counts the steps really spanned: 2 inside the grid, but 1 on a border,
            // where the clamped neighbour is the point itself. Dividing by 2 there would halve the
            // slope at the rim. As n is at least 1, the count is never 0.
            const float sx =
                (h(i + 1, j) - h(i - 1, j)) / (dx * float(std::min(i + 1, n) - std::max(i - 1, 0)));
            const float sz =
                (h(i, j + 1) - h(i, j - 1)) / (dz * float(std::min(j + 1, n) - std::max(j - 1, 0)));
            // For a surface y = f(x, z) the upward normal is (-df/dx, 1, -df/dz); flat ground
            // gives (0, 1, 0).
            normals[size_t(j) * row + i] = glm::normalize(Vec3(-sx, 1, -sz));
        }
    std::vector<int> triangles;
    triangles.reserve(size_t(n) * n * 6);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Corners a and b lie on this row, c and d on the next. With n = 2 the first square
            // has a = 0, b = 1, c = 3, d = 4, giving triangles 0 3 1 and 1 3 4.
            const int a = j * row + i, b = a + 1, c = a + row, d = c + 1;
            // Clockwise seen from above (+Y), the front face in this engine's left-handed frame.
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    auto mesh = std::make_unique<Mesh>(std::move(name));
    // The arrays are moved out here, so the normals, which read heights back from the vertices,
    // must be finished before.
    mesh->set_vertices(std::move(vertices));
    mesh->set_normals(std::move(normals));
    mesh->set_uv(std::move(uvs));
    mesh->set_triangles(std::move(triangles));
    mesh->RecalculateBounds();
    return mesh;
}

namespace {

std::shared_ptr<Mesh> LoadTerrain(const AssetLoadContext& ctx) {
    const nlohmann::json doc = ctx.ReadJson();
    if (!doc.is_object()) ctx.Fail("expected an object with \"heightmap\", \"size\" and \"resolution\"");
    // Unknown keys are refused, so a misspelt optional key cannot quietly fall back to its
    // default.
    for (auto& [key, value] : doc.items())
        if (key != "heightmap" && key != "size" && key != "resolution" && key != "uvScale")
            ctx.Fail("unknown key (heightmap, size, resolution, uvScale)", "$." + key);
    if (!doc.contains("heightmap") || !doc["heightmap"].is_string())
        ctx.Fail("expected the height map's path (a string)", "$.heightmap");
    // A missing size becomes null here and fails the array test below, so it needs no check of its
    // own.
    const auto& s = doc.value("size", nlohmann::json());
    if (!s.is_array() || s.size() != 3 || !s[0].is_number() || !s[1].is_number() || !s[2].is_number())
        ctx.Fail("expected [width, height, depth]", "$.size");
    const Vec3 size(s[0].get<float>(), s[1].get<float>(), s[2].get<float>());
    // The negated form also refuses NaN, which fails any comparison, and one infinite part makes
    // the whole sum infinite.
    if (!(size.x > 0 && size.z > 0 && size.y >= 0) || !std::isfinite(size.x + size.y + size.z))
        ctx.Fail("width and depth must be positive, height not negative", "$.size");
    const auto& r = doc.value("resolution", nlohmann::json(64));
    // Compared as 64 bits, so a huge number is refused instead of being cut down to an int that
    // happens to fit.
    if (!r.is_number_integer() || r.get<int64_t>() < 1 || r.get<int64_t>() > HeightmapTerrain::kMaxResolution)
        ctx.Fail("expected a whole number of squares from 1 to " +
                     std::to_string(HeightmapTerrain::kMaxResolution),
                 "$.resolution");
    const auto& uv = doc.value("uvScale", nlohmann::json(1.0));
    if (!uv.is_number() || !std::isfinite(uv.get<float>())) ctx.Fail("expected a number", "$.uvScale");

    const std::string mapPath = doc["heightmap"].get<std::string>();
    ImportedImage map;
    try {
        std::ifstream in(ctx.database->FullPath(mapPath), std::ios::binary);
        if (!in) ctx.Fail("cannot read the height map " + mapPath, "$.heightmap");
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        map = ImageImporter::Decode(bytes, mapPath);
    } catch (const ImportError& e) {
        // Decoding errors are reported against the key that named the image.
        ctx.Fail(e.problem(), "$.heightmap");
    }
    // Brightness (the red channel of a grey map), bilinear; image row 0 is at v = 0.
    auto height = [&map](float u, float v) {
        // Scaling by width - 1 puts u = 0 on the first pixel and u = 1 on the last. On a map 5
        // pixels wide, u = 0.3 gives x = 1.2: pixel 1 weighted 0.8 and pixel 2 weighted 0.2. At u
        // = 1 the right neighbour is clamped to the last pixel itself.
        const float x = u * float(map.width - 1), y = v * float(map.height - 1);
        const int x0 = int(x), y0 = int(y), x1 = std::min(x0 + 1, map.width - 1),
                  y1 = std::min(y0 + 1, map.height - 1);
        const float fx = x - float(x0), fy = y - float(y0);
        auto p = [&](int a, int b) { return float(map.Pixel(a, b)[0]) / 255.0f; };
        return (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) +
               (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
    };
    // The sampler refers to the local image, which is enough because Build finishes calling it
    // before it returns.
    return std::shared_ptr<Mesh>(
        HeightmapTerrain::Build(height, size, int(r.get<int64_t>()), uv.get<float>(), ctx.path).release());
}

}  // namespace

ARBOOK_REGISTER_ASSET_LOADER(Mesh, {".terrain.json"}, LoadTerrain);

}  // namespace arbook
