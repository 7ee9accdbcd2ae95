/*
 * Checks how mesh data is owned and kept consistent. A mesh filter hands out its own mesh on
 * request and leaves the shared primitive alone, submesh ranges move when an earlier one grows,
 * and bad data is refused with a logged error and no change. Recalculated normals are compared
 * with the side the quad faces.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/Primitives.h"

using namespace arbook;

namespace {

class MeshTest : public arbook::testing::RenderFixture {};

TEST_F(MeshTest, OwnMeshOfOneObjectLeavesTheSharedMeshAndOthersAlone) {
    Mesh* quad = Primitives::SharedMesh(PrimitiveType::Quad);
    // Plain `auto` takes a copy of the coordinates, so the later comparison would notice a write
    // into the shared quad.
    const auto before = quad->uv(0);
    auto* a = Primitives::CreatePrimitive(PrimitiveType::Quad)->GetComponent<MeshFilter>();
    auto* b = Primitives::CreatePrimitive(PrimitiveType::Quad)->GetComponent<MeshFilter>();

    Mesh* own = a->mesh();
    EXPECT_NE(own, quad);
    EXPECT_EQ(a->mesh(), own);
    EXPECT_EQ(a->sharedMesh.get(), own);
    own->set_uv(std::vector<Vec2>(4, Vec2(0.25f)));
    EXPECT_EQ(quad->uv(0), before);
    EXPECT_EQ(b->sharedMesh.get(), quad);
    EXPECT_EQ(b->mesh()->uv(0), before);
    EXPECT_NE(b->mesh(), own);
}

TEST(Mesh, FourTextureCoordinateChannelsAndSubmeshes) {
    Mesh m;
    m.set_vertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0)});
    // Each channel is filled with its own number, so a mix-up between channels would show: channel
    // 3 must read back 3.
    for (int ch = 0; ch < Mesh::UvChannels; ++ch) m.SetUVs(ch, std::vector<Vec2>(4, Vec2(float(ch))));
    EXPECT_EQ(m.uv(3)[2], Vec2(3));
    m.set_subMeshCount(2);
    m.SetTriangles({0, 2, 1}, 0);
    m.SetTriangles({1, 2, 3}, 1);
    EXPECT_EQ(m.triangles(), (std::vector<int>{0, 2, 1, 1, 2, 3}));
    m.SetTriangles({2, 1, 0, 3, 2, 1}, 0);
    EXPECT_EQ(m.GetTriangles(1), (std::vector<int>{1, 2, 3}));
    // Submesh 0 grew from three indices to six, so submesh 1 now starts at 6 while its own indices
    // stay the same.
    EXPECT_EQ(m.subMeshes()[1].indexStart, 6);
    EXPECT_EQ(m.bounds().center, Vec3(0.5f, 0.5f, 0));
    EXPECT_EQ(m.bounds().size(), Vec3(1, 1, 0));
}

TEST(Mesh, InconsistentDataIsRejectedWithAnError) {
    LogCapture log;
    Mesh m;
    m.set_vertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
    m.set_triangles({0, 1, 2});
    const uint64_t version = m.version();

    // Three bad calls in turn: index 3 with only vertices 0 to 2, one texture coordinate for three
    // vertices, and one vertex while the triangles still use index 2. Each logs one error, and the
    // unchanged version shows that none counted as an edit.
    m.set_triangles({0, 1, 3});
    m.set_uv({Vec2(0)});
    m.set_vertices({Vec3(0)});
    EXPECT_EQ(m.triangles(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(m.uv(0).empty());
    EXPECT_EQ(m.vertexCount(), 3);
    EXPECT_EQ(m.version(), version);
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 3u);
    EXPECT_TRUE(
        log.Contains("Failed setting triangles. Some indices are referencing out of bounds vertices."));
}

TEST(Mesh, RecalculatedNormalsFaceTheClockwiseSide) {
    Mesh* quad = Primitives::SharedMesh(PrimitiveType::Quad);
    auto copy = Mesh::Copy(*quad);
    copy->RecalculateNormals();
    for (auto& n : copy->normals()) EXPECT_EQ(n, Vec3(0, 0, -1));
}

}  // namespace
