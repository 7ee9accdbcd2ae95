/*
 * Compiles the GLES shader sources in a real headless context and checks them against the shader
 * declarations and the uniform names that components write. Compile failures surface as GlesError
 * from the GlesProgram constructor, so building a program is itself the check. The registry tests
 * go further and draw with sources registered at run time, one that works and one that does not
 * compile. The last test covers the headless platform that the others rely on.
 */
#include <gtest/gtest.h>

#include "GlesFixture.h"
#include "platform/core/Log.h"
#include "platform/render/Shader.h"
#include "platform/render/gles/EglHeadlessPlatform.h"
#include "platform/render/gles/GlesError.h"
#include "platform/render/gles/GlesProgram.h"
#include "platform/render/gles/GlesShaderSource.h"

namespace arbook {
namespace {

// True for uniforms whose value does not come from a material. Those need no property in the
// shader's declaration, so the test below skips them.
bool EngineUniform(const GlesProgram::Uniform& u) {
    using S = GlesProgram::Source;
    return u.source != S::MaterialTexture && u.source != S::MaterialTextureST &&
           u.source != S::MaterialFloat && u.source != S::MaterialInt && u.source != S::MaterialVector;
}

// Every variant a material can ask for, so that none fails to compile on a device.
const char* const kVariants[] = {
    "",
    "#define LIGHT_COUNT 3\n#define SKINNED 1\n#define MAX_JOINTS 256\n#define ALPHA_TEST 1\n#define "
    "DOUBLE_SIDED 1\n"
    "#define HAS_BumpMap 1\n#define HAS_MetallicGlossMap 1\n#define HAS_OcclusionMap 1\n#define "
    "HAS_EmissionMap 1\n",
};

// Holds just a GL platform, with no engine or scene: compiling a program needs a context and
// nothing more.
class GlesShaderSourceTest : public ::testing::Test {
protected:
    EglHeadlessPlatform platform;
};

TEST_F(GlesShaderSourceTest, EveryProgramCompilesAndReadsOnlyPropertiesItsShaderDeclares) {
    for (const GlesShaderSource* src : GlesShaderSource::All())
        for (const char* defines : kVariants) {
            SCOPED_TRACE(src->name + " with " + defines);
            // Compiled before the fallback is skipped, so the fallback's own variants are still
            // covered. The trace above names the source and defines if this throws.
            GlesProgram program(src->name, src->vertex, src->fragment, defines);
            const Shader* shader = Shader::Find(src->name);
            if (src->name == "Hidden/Fallback") continue;  // stands in for shaders of any name
            // Ends the whole test, as the loop below would go through a null shader. An undeclared
            // property is a softer failure, so one run lists them all for this program.
            ASSERT_NE(shader, nullptr) << "no declaration";
            for (const auto& u : program.uniforms()) {
                if (EngineUniform(u)) continue;
                EXPECT_NE(shader->FindProperty(u.property), nullptr) << u.name << " is read but not declared";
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
        {"UI/Overlay", {"_MainTex", "_Color"}},
        {"Camera/Background", {"_MainTex"}},
        {"Unlit/Mesh Texture", {"_MainTex"}},
    };
    for (const auto& c : cases) {
        const GlesShaderSource* src = GlesShaderSource::Find(c.shader);
        ASSERT_NE(src, nullptr) << c.shader;
        GlesProgram program(src->name, src->vertex, src->fragment, "#define LIGHT_COUNT 1\n");
        // GL reports -1 for a uniform that is absent or that the compiler dropped because nothing
        // uses it. A location of 0 or more therefore shows that the shader really reads the name.
        for (const char* u : c.uniforms) EXPECT_GE(program.Location(u), 0) << c.shader << " does not read " << u;
    }
}

TEST_F(GlesShaderSourceTest, AProgramThatDoesNotCompileNamesItsShaderAndStage) {
    try {
        // The vertex stage is valid, so the error has to come from the fragment stage and its
        // undefined name.
        GlesProgram p("Broken/Shader", "#version 300 es\nvoid main() { gl_Position = vec4(0.0); }\n",
                      "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = undefined; }\n");
        FAIL() << "compiled";
    } catch (const GlesError& e) {
        // rfind with position 0 tests for a prefix. What follows the prefix is left open, because
        // compiler messages differ between drivers.
        EXPECT_EQ(std::string(e.what()).rfind("shader \"Broken/Shader\": the fragment stage does not compile: ", 0), 0u)
            << e.what();
    }
}

class GlesShaderRegistry : public test::GlesFixture {};

// The material's colour has to arrive in _Tint, the property named last in the declaration. The
// shader halves it: 1.0 * 0.5 * 255 = 127.5, which Near accepts as 128, while green stays 0.
TEST_F(GlesShaderRegistry, ASourceRegisteredByNameDrawsTheMaterialsThatNameIt) {
    MakeCamera("Main Camera");
    GlesShaderSource::Register(
        {"Test/Half Tint", GlesShaderSource::StandardVertex(),
         GlesShaderSource::Fragment("uniform vec4 _Tint;", "fragColor = vec4(_Tint.rgb * 0.5, 1.0);")},
        {"Test/Half Tint",
         {{"_Tint", ShaderPropertyType::Color, Vec4(1), ""}},
         RenderQueue::Geometry,
         "_Tint"});
    MakeQuad("tinted", MakeMaterial("Test/Half Tint", Color(1, 0, 1, 1)), Vec3(0), Vec3(4));
    EXPECT_TRUE(test::Near(Step().At(32, 32), {128, 0, 128, 255}));
}

TEST_F(GlesShaderRegistry, ASourceThatDoesNotCompileFallsBackToItsMainColourWithOneError) {
    MakeCamera("Main Camera");
    // Opened before the first frame so that it catches the error when drawing meets the broken
    // source.
    LogCapture log;
    GlesShaderSource::Register(
        {"Test/Broken", {}, GlesShaderSource::Fragment("", "fragColor = undefinedThing;")},
        {"Test/Broken", {{"_Tint", ShaderPropertyType::Color, Vec4(1), ""}}, RenderQueue::Geometry, "_Tint"});
    MakeQuad("broken", MakeMaterial("Test/Broken", Colors::blue), Vec3(0), Vec3(4));
    // Blue comes from the material's _Tint, as the registered fragment source can produce nothing.
    EXPECT_TRUE(test::Near(Step().At(32, 32), {0, 0, 255, 255}));
    Step();
    Step();
    // Three frames have been drawn by now. A count of 1 shows that the failure is remembered and
    // not reported again for each frame.
    int errors = 0;
    for (const auto& m : log.Messages(LogLevel::Error))
        errors += m.find("shader \"Test/Broken\"") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST(EglHeadlessPlatform, MakesAnOpenGlEs3ContextWithoutAWindow) {
    EglHeadlessPlatform a;
    EglHeadlessPlatform b;  // a second context on the same display leaves the first usable
    EXPECT_FALSE(a.hasWindow());
    EXPECT_EQ(a.description().rfind("EGL ", 0), 0u) << a.description();
    // Creating b may have left its context current, and glGetString answers for the current
    // context, so a is selected first.
    a.MakeCurrent();
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    // A prefix check, so 3.0, 3.1 and 3.2 contexts all pass.
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
}

}  // namespace
}  // namespace arbook
