// How the star's parts reach the GPU: every shader compiles, and the many quads that share one
// material (the corona, the disk's segments) draw one after another with no change of state.

#include <gtest/gtest.h>

#include "StarFrame.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Shader.h"
#include "platform/render/gles/GlesProgram.h"
#include "platform/render/gles/GlesShaderSource.h"
#include "space/AccretionDisk.h"

namespace arbook {
namespace {

class StarDrawing : public testing::StarFrame {
protected:
    struct Cost {
        int draws = 0, changes = 0, binds = 0;
    };
    // What one frame costs once everything is uploaded and compiled.
    Cost Frame() {
        Step(2);
        const int d = device->drawCalls(), c = device->stateChanges(), b = device->materialBinds();
        Step();
        return {device->drawCalls() - d, device->stateChanges() - c, device->materialBinds() - b};
    }
};

TEST_F(StarDrawing, MoreCoronaQuadsAndDiskSegmentsAddDrawsButNoChangeOfState) {
    QZ_Star* star = MakeStar();
    star->prominenceAmount = 0;  // streams come and go: the same parts in both frames
    star->_coronaDensity(12);
    star->_accretionSegments(8);
    const Cost few = Frame();
    star->_coronaDensity(36);
    star->_accretionSegments(24);
    const Cost many = Frame();
    EXPECT_EQ(many.draws - few.draws, 24 + 16);
    EXPECT_EQ(many.changes, few.changes);
    EXPECT_EQ(many.binds, few.binds);
    EXPECT_GT(few.changes, 0);
}

TEST_F(StarDrawing, EveryStarAndPlanetShaderCompilesAndDrawsWhatItDeclares) {
    const char* variants[] = {"", "#define LIGHT_COUNT 2\n#define DOUBLE_SIDED 1\n"};
    int checked = 0;
    for (const GlesShaderSource* src : GlesShaderSource::All()) {
        if (src->name.rfind("Star/", 0) != 0 && src->name.rfind("Planet/", 0) != 0) continue;
        ++checked;
        const Shader* shader = Shader::Find(src->name);
        ASSERT_NE(shader, nullptr) << src->name;
        for (const char* defines : variants) {
            SCOPED_TRACE(src->name + " with " + defines);
            GlesProgram program(src->name, src->vertex, src->fragment, defines);
            for (const auto& u : program.uniforms()) {
                using S = GlesProgram::Source;
                const bool material = u.source == S::MaterialTexture || u.source == S::MaterialTextureST ||
                                      u.source == S::MaterialFloat || u.source == S::MaterialInt ||
                                      u.source == S::MaterialVector;
                if (material) {
                    EXPECT_NE(shader->FindProperty(u.property), nullptr) << u.name << " is not declared";
                }
            }
        }
        // Over a dark background each draws something: a lit surface, a glow, a ring.
        auto* quad = Primitives::CreatePrimitive(
            src->name.rfind("Planet/", 0) == 0 || src->name == "Star/Star" ? PrimitiveType::Sphere
                                                                           : PrimitiveType::Quad);
        quad->transform()->set_localScale(Vec3(2));
        Material m(src->name);
        m.SetFloat("_T", 0.4f);
        m.SetFloat("_Width", 1);
        quad->GetComponent<MeshRenderer>()->set_sharedMaterial(&m);
        Step();
        const std::vector<uint8_t> px = Grab();
        int lit = 0;
        for (size_t i = 0; i < px.size(); i += 4) lit += px[i] + px[i + 1] + px[i + 2] > 60;
        EXPECT_GT(lit, 40) << src->name << " drew nothing";
        DestroyImmediate(quad);
    }
    EXPECT_EQ(checked, 9);
    EXPECT_TRUE(log.Messages(LogLevel::Warning).empty()) << log.Messages(LogLevel::Warning).front();
    EXPECT_TRUE(log.Messages(LogLevel::Error).empty()) << log.Messages(LogLevel::Error).front();
}

}  // namespace
}  // namespace arbook
