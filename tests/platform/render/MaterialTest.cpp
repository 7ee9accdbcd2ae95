/*
 * Pins down who owns a material: renderers share one until a caller asks for a renderer's own,
 * which makes a named copy that takes the shared one's slot. The other cases work on materials
 * directly, covering defaults taken from the shader, main colour and texture names that depend on
 * the shader, copying, and lookup in the shader registry. The last case lets tweens run through
 * engine steps and checks that they write to a renderer's own copy and not to the shared material.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/tween/Tweens.h"

using namespace arbook;

namespace {

class MaterialTest : public arbook::testing::RenderFixture {
protected:
    // Renderers made here all point at the same `shared` member, so a test can change one and look
    // for the effect on another.
    MeshRenderer* MakeRenderer(const char* name) {
        auto* r = SceneObject::Create(scene, name)->AddComponent<MeshRenderer>();
        r->set_sharedMaterial(&shared);
        return r;
    }
    Material shared{"Standard", "Paper"};
};

TEST_F(MaterialTest, OwnMaterialIsACopyMadeOnFirstAccessAndKept) {
    MeshRenderer* a = MakeRenderer("a");
    MeshRenderer* b = MakeRenderer("b");
    shared.SetColor("_Color", Colors::red);

    Material* own = a->material();
    EXPECT_NE(own, &shared);
    EXPECT_EQ(own->name(), "Paper (Instance)");
    EXPECT_EQ(own->GetColor("_Color"), Colors::red);
    EXPECT_EQ(a->material(), own);
    // The copy replaces the shared material in the slot, so after the first material() call
    // sharedMaterial() returns the copy as well, and writes through either reach this renderer
    // alone.
    EXPECT_EQ(a->sharedMaterial(), own);
    EXPECT_TRUE(a->HasOwnMaterial(0));

    own->SetColor("_Color", Colors::blue);
    EXPECT_EQ(shared.GetColor("_Color"), Colors::red);
    EXPECT_EQ(b->sharedMaterial(), &shared);
    EXPECT_FALSE(b->HasOwnMaterial(0));
}

TEST_F(MaterialTest, ChangingTheSharedMaterialReachesEveryRendererWithoutACopy) {
    MeshRenderer* a = MakeRenderer("a");
    MeshRenderer* b = MakeRenderer("b");
    a->sharedMaterial()->SetFloat("_Glossiness", 0.9f);
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Glossiness"), 0.9f);
}

TEST_F(MaterialTest, AssigningASharedMaterialAfterwardsMakesAFreshCopyOnNextAccess) {
    MeshRenderer* a = MakeRenderer("a");
    Material* first = a->material();
    Material other("Unlit/Color", "Other");
    a->set_sharedMaterial(&other);
    Material* second = a->material();
    EXPECT_NE(second, first);
    // The second copy is taken from `other`: both shader and name come from there, and nothing of
    // the first copy carries over.
    EXPECT_EQ(second->shader(), Shader::Find("Unlit/Color"));
    EXPECT_EQ(second->name(), "Other (Instance)");
}

TEST_F(MaterialTest, MaterialsGivesEverySlotItsOwnCopy) {
    MeshRenderer* a = MakeRenderer("a");
    Material second("Unlit/Texture", "Second");
    // The slots hold different materials, so the name of the second copy shows that each is copied
    // from its own slot and that order is kept.
    a->set_sharedMaterials({&shared, &second});
    auto own = a->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_TRUE(a->HasOwnMaterial(0));
    EXPECT_TRUE(a->HasOwnMaterial(1));
    EXPECT_EQ(own[1]->name(), "Second (Instance)");
}

TEST(Material, UnsetPropertiesReadAsTheShaderDefault) {
    Material m("Standard");
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_FALSE(m.HasProperty("_BaseColor"));
    EXPECT_EQ(m.GetColor("_Color"), Colors::white);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f);
    // Reading a name the shader does not declare is no error: a colour comes back as clear. A
    // declared texture nobody has set reads as null, with a scale of one.
    EXPECT_EQ(m.GetColor("_Undeclared"), Colors::clear);
    EXPECT_EQ(m.GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1));
}

TEST(Material, MainColourAndTextureFollowTheShader) {
    Texture2D tex(2, 2);
    Material lit("Universal Render Pipeline/Lit");
    lit.set_color(Colors::green);
    lit.set_mainTexture(&tex);
    lit.set_mainTextureScale(Vec2(2, 3));
    lit.set_mainTextureOffset(Vec2(0.5f, 0));
    // The same setters write `_BaseColor` and `_BaseMap` under this shader but `_Color` under
    // Standard, so callers need not know which name a shader uses.
    EXPECT_EQ(lit.GetColor("_BaseColor"), Colors::green);
    EXPECT_EQ(lit.GetTexture("_BaseMap"), &tex);
    EXPECT_EQ(lit.GetTextureScale("_BaseMap"), Vec2(2, 3));
    EXPECT_EQ(lit.GetTextureOffset("_BaseMap"), Vec2(0.5f, 0));

    Material standard("Standard");
    standard.set_color(Colors::red);
    EXPECT_EQ(standard.GetColor("_Color"), Colors::red);
}

TEST(Material, CopyAndCopyPropertiesTakeValuesButNotIdentity) {
    Texture2D tex(2, 2);
    Material source("Unlit/Transparent", "Source");
    source.SetTexture("_MainTex", &tex);
    source.SetTexture("_Mask", &tex);
    source.SetInt("_Mode", 2);
    source.SetVector("_Spots", Vec4(1, 2, 3, 4));
    source.set_renderQueue(3100);

    auto copy = Material::Copy(source);
    EXPECT_EQ(copy->shader(), source.shader());
    EXPECT_EQ(copy->GetTexture("_MainTex"), &tex);
    EXPECT_EQ(copy->GetInt("_Mode"), 2);
    EXPECT_EQ(copy->renderQueue(), 3100);
    // Writing 5 into the copy must leave the source at 2, which shows that the property values are
    // not shared. The texture is different: both materials point at the same one.
    copy->SetInt("_Mode", 5);
    EXPECT_EQ(source.GetInt("_Mode"), 2);

    Material target("Standard");
    target.CopyPropertiesFromMaterial(source);
    // Unlike Copy, this call keeps the target's shader and brings over only the property values.
    EXPECT_EQ(target.shader(), Shader::Find("Standard"));
    EXPECT_EQ(target.GetVector("_Spots"), Vec4(1, 2, 3, 4));
    // `_MainTex` is known to both materials and is listed once; `_Mask`, set by name on the
    // source, comes last.
    EXPECT_EQ(target.GetTexturePropertyNames(),
              (std::vector<std::string>{"_MainTex", "_MetallicGlossMap", "_BumpMap", "_OcclusionMap",
                                        "_EmissionMap", "_Mask"}));
}

TEST(Material, TransparencyAndUnknownShadersFollowTheShaderRegistry) {
    EXPECT_FALSE(Material("Standard").isTransparent());
    EXPECT_TRUE(Material("UI/Default").isTransparent());
    Material unknown("No/Such Shader");
    EXPECT_EQ(unknown.shader(), Shader::Find("Hidden/InternalErrorShader"));
    // Registration has to come before the material that names the shader, because an unknown name
    // resolves to the error shader as above. The default sits in the first component of the
    // vector, so the float property reads 3.
    Shader* custom =
        Shader::Register({"Book/Star", {{"_Size", ShaderPropertyType::Float, Vec4(3, 0, 0, 0)}}});
    Material star("Book/Star");
    EXPECT_EQ(star.shader(), custom);
    EXPECT_FLOAT_EQ(star.GetFloat("_Size"), 3);
}

}  // namespace

namespace {

TEST_F(MaterialTest, ColourTweenChangesOnlyTheRenderersOwnMaterial) {
    MeshRenderer* a = MakeRenderer("a");
    MeshRenderer* b = MakeRenderer("b");
    Tweens::ColorTo(a->sceneObject(), Colors::green, 0.5f);
    // Forty steps of 1/60 s make about 0.67 s, past the 0.5 s tween, so the colour has reached its
    // end value exactly.
    for (int i = 0; i < 40; ++i) engine.Step(1.0 / 60);
    EXPECT_TRUE(a->HasOwnMaterial(0));
    EXPECT_EQ(a->sharedMaterial()->color(), Colors::green);
    EXPECT_EQ(shared.color(), Colors::white);
    EXPECT_EQ(b->sharedMaterial(), &shared);
    // The last argument picks the property to fade. Twenty steps are about 0.33 s, longer than the
    // 0.25 s asked for, and the alpha is read from w.
    Tweens::AlphaTo(b->sceneObject(), 0, 0.25f, "_EmissionColor");
    for (int i = 0; i < 20; ++i) engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetColor("_EmissionColor").w, 0);
}

}  // namespace
