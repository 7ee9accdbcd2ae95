/*
 * Loads glTF models and checks that their skins, morph shapes, materials and clips behave as the
 * files say. Expected poses come from keys read straight out of the file by the glTF library, then
 * converted to the engine's frame and scale, so the importer's conversion is not checked against
 * itself. Further cases reach the same model through the asset database, as a template, by its
 * named parts and as the source of a separate clip file, and finally play it with an animator.
 * Animation is advanced by hand, without stepping the engine.
 */
#include <gtest/gtest.h>

#include "platform/render/ModelAsset.h"
// The glTF library is built into the importer without its image codecs.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#include <tiny_gltf.h>

#include <filesystem>

#include "platform/content/AssetDatabase.h"
#include "platform/content/ContentError.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/import/GltfImporter.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/timeline/Animation.h"
#include "platform/timeline/AnimationClip.h"
#include "platform/timeline/Animator.h"
#include "support/ScratchDir.h"

namespace arbook {
namespace {

// The sample models are read from this system directory, so the tests here need them installed at
// that path.
const std::string kModels = "/usr/share/assimp/models/glTF2/";
const std::string kSkin = kModels + "simple_skin/simple_skin.gltf";
const std::string kMorph = kModels + "glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf";

// The keys of a model's first animation sampler, read by the glTF library itself.
struct FileKeys {
    // Both lists are flat. A key at index k owns as many values as the channel has components:
    // four from k * 4 for a rotation, two from k * 2 for a pair of morph weights.
    std::vector<float> times;
    std::vector<float> values;
};

FileKeys ReadKeys(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string err, warn;
    EXPECT_TRUE(loader.LoadASCIIFromFile(&g, &err, &warn, path)) << err;
    // The data starts at the buffer's beginning plus the view's offset plus the accessor's own. It
    // is taken as tightly packed floats, so this suits only accessors without a stride; a
    // four-component accessor with 3 keys yields 12 floats.
    auto floats = [&](int accessor) {
        const auto& a = g.accessors[size_t(accessor)];
        const auto& v = g.bufferViews[size_t(a.bufferView)];
        const float* p = reinterpret_cast<const float*>(g.buffers[size_t(v.buffer)].data.data() +
                                                        v.byteOffset + a.byteOffset);
        return std::vector<float>(p, p + a.count * size_t(tinygltf::GetNumComponentsInType(a.type)));
    };
    const auto& s = g.animations[0].samplers[0];
    return {floats(s.input), floats(s.output)};
}

class ModelAssetTest : public ::testing::Test {
protected:
    // `scene` is initialised from `engine`, and members are built in order of declaration, so the
    // engine has to stay first.
    Engine engine;
    Scene* scene = &engine.CreateScene("Models");
};

TEST_F(ModelAssetTest, SkinnedModelsPoseTheirJointsAsTheFileKeysSay) {
    ModelAsset model(GltfImporter::Load(kSkin), "skin");
    SceneObject* root = model.Instantiate();
    auto* skin = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_TRUE(skin->skinned());
    Transform* tip = root->transform()->Find("node 0/node 1/node 2");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(skin->bones[1].get(), tip);
    auto* anim = root->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    const FileKeys keys = ReadKeys(kSkin);
    ASSERT_GT(keys.times.size(), 2u);
    auto fileRotation = [&](size_t k) {
        // The file stores x, y, z, w while the constructor takes w first. Mirroring the x axis
        // keeps the x part and negates y and z, so (0, 0, 0.6, 0.8) becomes w 0.8 and z -0.6.
        const float* q = &keys.values[k * 4];
        // Mirrored into the engine's frame; the file rounds its values, the pose is a unit rotation.
        return glm::normalize(Quaternion(q[3], q[0], -q[1], -q[2]));
    };
    auto expectPose = [&](float time, const Quaternion& want) {
        // Stopping and playing again rewinds the clip, so Advance lands on an absolute time and
        // not on one added to the previous check.
        anim->Stop();
        anim->Play();
        anim->Advance(time);
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is what has to be 1.
        EXPECT_NEAR(std::abs(glm::dot(tip->localRotation(), want)), 1, 1e-5f) << "at " << time << " s";
    };
    // The loop stops one short because each pass also needs the following key. The last key is
    // therefore used only as the end of the final arc and is not posed by itself.
    for (size_t k = 0; k + 1 < keys.times.size(); ++k) {
        expectPose(keys.times[k], fileRotation(k));
        // Half-way between keys: on the arc between them.
        const float mid = (keys.times[k] + keys.times[k + 1]) / 2;
        expectPose(mid, glm::slerp(fileRotation(k), fileRotation(k + 1), 0.5f));
    }
    // The joint matrices follow the bones: the tip's vertices turn with it.
    skin->PrepareForDraw();
    ASSERT_EQ(skin->jointMatrices().size(), 2u);
    // A joint matrix takes a vertex from the bind pose into the bone's space and then into the
    // world, hence the bone's matrix on the left. The tip is bone 1, so bind pose 1 belongs to it.
    const Mat4 expected = tip->localToWorldMatrix() * skin->sharedMesh->bindposes()[1];
    EXPECT_EQ(skin->jointMatrices()[1], expected);
}

TEST_F(ModelAssetTest, MorphWeightsFollowTheFileKeysOnTheOriginalScaleOfAHundred) {
    ModelAsset model(GltfImporter::Load(kMorph), "cube");
    SceneObject* root = model.Instantiate();
    auto* r = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->blendShapeCount(), 2);
    EXPECT_EQ(r->sharedMesh->GetBlendShapeName(0), "thin");
    auto* anim = root->GetComponent<Animation>();
    const FileKeys keys = ReadKeys(kMorph);
    // A few keys spread along the clip stand for the rest. With two weights per key, key 10 reads
    // values 20 and 21, and a file weight of 0.5 is expected as 50.
    for (size_t k : {size_t(10), size_t(40), size_t(90)}) {
        anim->Stop();
        anim->Play();
        anim->Advance(keys.times[k]);
        EXPECT_NEAR(r->GetBlendShapeWeight(0), keys.values[k * 2] * 100, 1e-3f) << "key " << k;
        EXPECT_NEAR(r->GetBlendShapeWeight(1), keys.values[k * 2 + 1] * 100, 1e-3f) << "key " << k;
    }
    // The drawn mesh is the base moved by the weighted offsets.
    r->PrepareForDraw();
    const Mesh* drawn = r->drawMesh();
    const Mesh& base = *r->sharedMesh;
    // The moved vertices must go into a mesh apart from the shared one; otherwise the offsets
    // would pile up on the base with each draw and reach other users of it.
    ASSERT_NE(drawn, &base);
    // The offsets are meant for weights from 0 to 1, so the engine's hundred-based weights are
    // divided back before summing.
    const float w0 = r->GetBlendShapeWeight(0) / 100, w1 = r->GetBlendShapeWeight(1) / 100;
    for (int v = 0; v < base.vertexCount(); ++v) {
        const Vec3 want = base.vertices()[size_t(v)] + base.blendShapes()[0].deltaVertices[size_t(v)] * w0 +
                          base.blendShapes()[1].deltaVertices[size_t(v)] * w1;
        EXPECT_LT(glm::length(drawn->vertices()[size_t(v)] - want), 1e-6f);
    }
}

TEST_F(ModelAssetTest, ImportedMaterialsAreMetallicRoughnessWithTheFilesValues) {
    ModelAsset model(GltfImporter::Load(kModels + "BoxTextured-glTF/BoxTextured.gltf"), "box");
    const Material& m = *model.materials()[0];
    EXPECT_EQ(m.shader()->name(), "Standard");
    // The file's metallic 0 and roughness 1 (glTF leaves smoothness for the reader to derive).
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0);
    EXPECT_NE(m.GetTexture("_MainTex"), nullptr);
}

// Adds a scratch folder holding one model. Members are built before the constructor's body runs,
// so the folder exists when the file is copied in, and the asset database is pointed at it before
// a test loads anything.
class ModelContent : public ModelAssetTest {
protected:
    ModelContent() {
        std::filesystem::copy_file(kSkin, book.path() + "/skin.gltf");
        AssetDatabase::Get().set_root(book.path());
    }
    testing::ScratchDir book;
};

TEST_F(ModelContent, AModelFileIsATemplateWithItsPartsNamedByPath) {
    auto tmpl = AssetDatabase::Get().Load<ObjectTemplate>("skin.gltf");
    SceneObject* root = Instantiate(tmpl);
    ASSERT_NE(root, nullptr);
    auto* skin = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->bones.size(), 2u);
    EXPECT_EQ(skin->bones[1].get(), root->transform()->Find("node 0/node 1/node 2"));
    auto model = AssetDatabase::Get().Load<ModelAsset>("skin.gltf");
    // Comparing pointers shows that the instance uses the very mesh held by the model asset,
    // although one was loaded as a template and the other as a model.
    EXPECT_EQ(skin->sharedMesh.get(), model->meshes()[0].get());
    auto* anim = root->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->clip.get(), model->clips()[0].get());
    // Parts by name and by place, and a part that is not there.
    EXPECT_EQ(AssetDatabase::Get().Load<AnimationClip>("skin.gltf#animation 0").get(),
              model->clips()[0].get());
    // After the hash a part can be given by name alone, or by kind and index as in `mesh:0`. The
    // requested type has to fit the part.
    EXPECT_EQ(AssetDatabase::Get().Load<Mesh>("skin.gltf#mesh:0").get(), model->meshes()[0].get());
    // The error has to tell an author which file was searched, which type was wanted and which
    // name was not found.
    try {
        AssetDatabase::Get().Load<AnimationClip>("skin.gltf#Run");
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), "skin.gltf: has no AnimationClip 'Run'");
    }
}

TEST_F(ModelContent, AClipFileReplaysAModelClipUnderItsOwnNameAndWrap) {
    book.Write("bend.anim.json", R"({"source": "skin.gltf#clip:0", "name": "Bend once", "wrap": "once",
        "events": [{"time": 1, "method": "Play"}]})");
    auto clip = AssetDatabase::Get().Load<AnimationClip>("bend.anim.json");
    auto model = AssetDatabase::Get().Load<ModelAsset>("skin.gltf");
    const AnimationClip& source = *model->clips()[0];
    EXPECT_EQ(clip->name(), "Bend once");
    EXPECT_EQ(clip->wrap(), AnimationClip::Wrap::Once);
    // The wrap given in the clip file belongs to the new clip alone: the model's own clip must
    // still loop, since others may be playing it.
    EXPECT_EQ(source.wrap(), AnimationClip::Wrap::Loop);
    EXPECT_EQ(clip->tracks().size(), source.tracks().size());
    EXPECT_FLOAT_EQ(clip->length(), source.length());
    EXPECT_EQ(clip->events().size(), 1u);
}

// An animator plays a model's looping clip and, on a trigger, a once-only one that ends back in
// the loop; its cross-fades blend the joints' turns.
TEST_F(ModelContent, AnAnimatorTriggersAModelClipAndReturnsToItsLoop) {
    book.Write("bend.anim.json", R"({"source": "skin.gltf#clip:0", "name": "Bend once", "wrap": "once"})");
    auto model = AssetDatabase::Get().Load<ModelAsset>("skin.gltf");
    SceneObject* root = model->Instantiate();
    // The instance comes with an Animation that drives the same joints; it is switched off so that
    // only the animator moves the tip.
    root->GetComponent<Animation>()->set_enabled(false);
    Transform* tip = root->transform()->Find("node 0/node 1/node 2");
    // A loop that holds the tip still: the clip's pose at its start, over and over.
    KeyframeTrack still;
    still.path = "node 0/node 1/node 2";
    still.channel = KeyframeTrack::Channel::Rotation;
    still.components = 4;
    // A single key at time 0 holds for the whole second of the clip. Rotation values run x, y, z,
    // w, so 0, 0, 0, 1 means no turn.
    still.times = {0};
    still.values = {0, 0, 0, 1};
    auto* animator = root->AddComponent<Animator>();
    animator->entry =
        std::make_shared<AnimationClip>("Still", 1.0f, AnimationClip::Wrap::Loop, std::vector<CurveBinding>{},
                                        std::vector<TimedCall>{}, std::vector<KeyframeTrack>{still});
    animator->triggers.push_back(
        {"Bend", AssetDatabase::Get().Load<AnimationClip>("bend.anim.json"), 0.25f, true});
    // The entry clip and trigger were set after AddComponent, so the animator is switched off and
    // on to be enabled again with both in place.
    animator->set_enabled(false);
    animator->set_enabled(true);
    animator->Advance(0.5f);
    EXPECT_NEAR(std::abs(tip->localRotation().w), 1, 1e-5f);
    animator->SetTrigger("Bend");
    EXPECT_EQ(animator->currentClip(), "Bend once");
    const float length = model->clips()[0]->length();
    // Keeps the smallest |w| seen, which is the cosine of half the turn. A value under 0.95 means
    // the tip turned by more than about 36 degrees at some moment.
    float turned = 1;
    // Runs half a second past the clip's length, so the clip has time to end and hand back to the
    // loop.
    for (float t = 0; t < length + 0.5f; t += 0.05f) {
        animator->Advance(0.05f);
        turned = std::min(turned, std::abs(tip->localRotation().w));
    }
    EXPECT_LT(turned, 0.95f);                     // the bend played
    EXPECT_EQ(animator->currentClip(), "Still");  // it ended, and the loop came back
    // Another half second lets the blend back into the loop finish before the tip is expected to
    // be straight again.
    for (int i = 0; i < 10; ++i) animator->Advance(0.05f);
    EXPECT_NEAR(std::abs(tip->localRotation().w), 1, 1e-5f);
}

}  // namespace
}  // namespace arbook
