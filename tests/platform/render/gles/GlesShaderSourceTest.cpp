#include "platform/render/gles/GlesShaderSource.h"

#include <gtest/gtest.h>

#include "platform/render/Shader.h"
#include "platform/render/gles/EglHeadlessPlatform.h"
#include "platform/render/gles/GlesError.h"
#include "platform/render/gles/GlesProgram.h"

namespace arbook {
namespace {

bool EngineUniform(const std::string& n) {
    return n == "_ObjectToWorld" || n == "_MatrixVP" || n == "_NormalMatrix" || n == "_LightDirection" ||
           n == "_LightColor" || n == "_AmbientColor";
}

class GlesShaderSourceTest : public ::testing::Test {
protected:
    EglHeadlessPlatform platform;
};

TEST_F(GlesShaderSourceTest, EveryProgramCompilesAndReadsOnlyPropertiesItsShaderDeclares) {
    for (const auto& src : GlesShaderSource::BuiltIns()) {
        SCOPED_TRACE(src.name);
        GlesProgram program(src.name, src.vertex, src.fragment);
        const Shader* shader = Shader::Find(src.name);
        if (src.name == "Hidden/Fallback") continue;  // stands in for shaders of any name
        ASSERT_NE(shader, nullptr) << "no declaration";
        for (const auto& u : program.uniforms()) {
            if (EngineUniform(u.name)) continue;
            std::string property = u.name;
            if (property.size() > 3 && property.compare(property.size() - 3, 3, "_ST") == 0)
                property.resize(property.size() - 3);
            EXPECT_NE(shader->FindProperty(property), nullptr) << u.name << " is read but not declared";
        }
    }
}

TEST_F(GlesShaderSourceTest, TheNamesComponentsWriteReachTheirShaders) {
    struct Case {
        const char* shader;
        std::vector<const char*> uniforms;
    };
    const Case cases[] = {
        {"Unlit/Color", {"_Color"}},
        {"Unlit/Texture", {"_MainTex", "_MainTex_ST"}},
        {"Unlit/Transparent Color", {"_Color", "_Alpha"}},
        {"Standard", {"_Color", "_MainTex", "_MainTex_ST"}},
        {"Universal Render Pipeline/Lit", {"_BaseColor", "_BaseMap", "_MainTex", "_Color"}},
        {"Universal Render Pipeline/Unlit", {"_BaseColor", "_BaseMap", "_MainTex", "_Color"}},
        {"UI/Default", {"_MainTex", "_Color"}},
        {"Camera/Background", {"_MainTex"}},
        {"Unlit/Mesh Texture", {"_MainTex"}},
    };
    for (const auto& c : cases) {
        const GlesShaderSource* src = GlesShaderSource::Find(c.shader);
        ASSERT_NE(src, nullptr) << c.shader;
        GlesProgram program(src->name, src->vertex, src->fragment);
        for (const char* u : c.uniforms) EXPECT_GE(program.Location(u), 0) << c.shader << " does not read " << u;
    }
}

TEST_F(GlesShaderSourceTest, AProgramThatDoesNotCompileNamesItsShaderAndStage) {
    try {
        GlesProgram p("Broken/Shader", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
                      "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = undefined; }\n");
        FAIL() << "compiled";
    } catch (const GlesError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("shader \"Broken/Shader\": the fragment stage does not compile: ", 0), 0u)
            << e.what();
    }
}

TEST(EglHeadlessPlatform, MakesAnOpenGlEs3ContextWithoutAWindow) {
    EglHeadlessPlatform a;
    EglHeadlessPlatform b;  // a second context on the same display leaves the first usable
    EXPECT_FALSE(a.hasWindow());
    EXPECT_EQ(a.description().rfind("EGL ", 0), 0u) << a.description();
    a.MakeCurrent();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
}

}  // namespace
}  // namespace arbook
