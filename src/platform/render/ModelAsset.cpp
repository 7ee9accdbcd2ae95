/*
 * Turns image files into textures and glTF files into models, and a model into scene objects or
 * template JSON. The constructor copies the node layout, makes node names unique, then builds
 * textures, materials, meshes and clips; materials look up textures by image index and clips need
 * the final names, so that order matters. drawn_ then ties each node to its mesh and materials for
 * both Instantiate and TemplateRoot, which must describe the same hierarchy. TemplateRoot names
 * parts in the "kind:index" form that FindSubAsset resolves.
 */
#include "platform/render/ModelAsset.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/content/AssetDatabase.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/import/GltfImporter.h"
#include "platform/content/import/ImageImporter.h"
#include "platform/content/import/ImportError.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/timeline/Animation.h"
#include "platform/timeline/AnimationClip.h"

namespace arbook {

namespace {

// The copy size comes from width and height, not from the buffer, so img.rgba must hold at least
// width * height * 4 bytes: 16 for a 2 x 2 image.
std::unique_ptr<Texture2D> MakeTexture(const ImportedImage& img) {
    auto t = std::make_unique<Texture2D>(img.width, img.height, TextureFormat::RGBA32, true, img.name);
    std::vector<Color32> px(static_cast<size_t>(img.width) * img.height);
    std::memcpy(px.data(), img.rgba.data(), px.size() * 4);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

// glTF keeps colours linear; the engine's materials hold them as displayed (gamma 2).
float Display(float linear) { return std::sqrt(std::max(linear, 0.0f)); }
// Alpha is coverage, not colour, and passes through unchanged. A linear channel of 0.25 becomes
// 0.5, and a negative one counts as 0, which keeps the square root from giving NaN.
Color Display(const Color& c) { return Color(Display(c.x), Display(c.y), Display(c.z), c.w); }

// Sibling names are made unique and free of '/', so that clip paths name one object each.
void NameNodes(ImportedModel& m) {
    auto clean = [](std::string n) {
        std::replace(n.begin(), n.end(), '/', '_');
        return n.empty() ? std::string("node") : n;
    };
    // Tries the plain name, then adds a number from 2 up until it is free among these siblings:
    // three nodes called "Arm" become "Arm", "Arm 2" and "Arm 3". Names are cleaned before the
    // comparison, as "a/b" and "a_b" would otherwise clash afterwards.
    auto unique = [&](const std::vector<int>& siblings) {
        std::set<std::string> used;
        for (int c : siblings) {
            std::string& name = m.nodes[static_cast<size_t>(c)].name;
            name = clean(name);
            std::string candidate = name;
            for (int k = 2; used.count(candidate); ++k) candidate = name + " " + std::to_string(k);
            name = candidate;
            used.insert(name);
        }
    };
    // The roots become siblings under the instance root, so they need a pass of their own beside
    // the child lists.
    unique(m.roots);
    for (auto& n : m.nodes) unique(n.children);
}

}  // namespace

ARBOOK_REGISTER_ASSET_LOADER(Texture2D, {".png", ".jpg", ".jpeg"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<Texture2D> {
                                 try {
                                     const auto bytes = ctx.ReadBytes();
                                     ImportedImage img = ImageImporter::Decode(bytes, ctx.path);
                                     std::shared_ptr<Texture2D> t = MakeTexture(img);
                                     // Replaces the image's own name, which MakeTexture used, with
                                     // the asset path.
                                     t->set_name(ctx.path);
                                     return t;
                                 } catch (const ImportError& e) {
                                     // No value is returned after Fail, so this path relies on
                                     // Fail not returning.
                                     ctx.Fail(e.problem());
                                 }
                             });

ARBOOK_REGISTER_ASSET_LOADER(ModelAsset, {".gltf", ".glb"}, [](const AssetLoadContext& ctx) -> std::shared_ptr<ModelAsset> {
    try {
        // The file is read from fullPath, but the asset is named by its content path. Problems
        // that left the model usable are logged and loading goes on; an ImportError ends it.
        auto model = std::make_shared<ModelAsset>(GltfImporter::Load(ctx.fullPath), ctx.path);
        for (const auto& w : model->warnings()) Log::Warning(w);
        return model;
    } catch (const ImportError& e) {
        ctx.Fail(e.problem());
    }
});

// A model file instantiated as a template: its nodes as objects, its parts named by path.
ARBOOK_REGISTER_ASSET_LOADER(ObjectTemplate, {".gltf", ".glb"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<ObjectTemplate> {
                                 // Loads by the same path that TemplateRoot writes before the '#'
                                 // in part names, so the template and its references point to one
                                 // model file.
                                 auto model = ctx.database->Load<ModelAsset>(ctx.path);
                                 auto root =
                                     std::make_shared<const nlohmann::json>(model->TemplateRoot(ctx.path));
                                 return std::make_shared<ObjectTemplate>(model->name(), ctx.path,
                                                                         std::move(root));
                             });

namespace {
// The call runs during static initialisation for its effect on the registry; the variable exists
// just to hold its result.
[[maybe_unused]] const bool kModelParts = AssetLoaderRegistry::MarkContainer(typeid(ModelAsset));
}

// Without a name, the file's stem serves: a source of "assets/fox.glb" gives "fox". Pixel and
// vertex data are not copied into layout_, so the Make methods take them from the model passed in.
ModelAsset::ModelAsset(const ImportedModel& model, std::string name)
    : Object(name.empty() ? std::filesystem::path(model.source).stem().string() : std::move(name)) {
    layout_.source = model.source;
    layout_.nodes = model.nodes;
    layout_.roots = model.roots;
    layout_.skins = model.skins;
    layout_.warnings = model.warnings;
    // Renames the copy in layout_ and leaves the model as it was. This has to come before
    // MakeClips, whose track paths are built from these names.
    NameNodes(layout_);
    // Image i becomes textures_[i]. MakeMaterials relies on that for its lookups and appends its
    // derived maps behind, where they shift no image index.
    for (const auto& img : model.images) textures_.push_back(MakeTexture(img));
    MakeMaterials(model);
    MakeMeshes(model);
    MakeClips(model);
}

ModelAsset::~ModelAsset() = default;

void ModelAsset::MakeMaterials(const ImportedModel& model) {
    // Maps the engine's lit shader reads from other channels than glTF stores them in.
    std::map<std::tuple<int, float, float>, Texture2D*> derived;
    // Returns a channel-swapped copy of an image, made once per image, use and pair of factors.
    // Materials that agree in all of these share one texture.
    auto remap = [&](int image, float a, float b, bool metallicGloss) -> Texture2D* {
        // Image number and use are packed into one int: image 3 gives 7 for metallic and
        // smoothness, 6 for occlusion.
        auto key = std::make_tuple(image * 2 + (metallicGloss ? 1 : 0), a, b);
        if (auto it = derived.find(key); it != derived.end()) return it->second;
        const ImportedImage& img = model.images[static_cast<size_t>(image)];
        auto t = std::make_unique<Texture2D>(
            img.width, img.height, TextureFormat::RGBA32, true,
            img.name + (metallicGloss ? " (metallic, smoothness)" : " (occlusion)"));
        std::vector<Color32> px(static_cast<size_t>(img.width) * img.height);
        for (size_t i = 0; i < px.size(); ++i) {
            const uint8_t* p = &img.rgba[i * 4];
            if (metallicGloss) {
                // Metalness from blue into red, roughness from green into smoothness in alpha.
                const float metal = p[2] / 255.0f * a, rough = p[1] / 255.0f * b;
                px[i] = Color32{uint8_t(std::lround(std::clamp(metal, 0.0f, 1.0f) * 255)), 0, 0,
                                uint8_t(std::lround(std::clamp(1 - rough, 0.0f, 1.0f) * 255))};
            } else {
                px[i] = Color32{p[0], p[0], p[0], 255};  // occlusion from red into green
            }
        }
        t->SetPixels32(px);
        t->Apply();
        // Growing the vector moves the unique_ptrs but not the textures, so the raw pointers in
        // `derived` and in materials already made stay valid.
        textures_.push_back(std::move(t));
        return derived[key] = textures_.back().get();
    };
    for (const auto& m : model.materials) {
        std::unique_ptr<Material> mat;
        // The two shaders take different property names for the same thing, so each branch sets
        // its own. In both, a texture index below 0 means no map, and an opaque material keeps the
        // default mode and queue.
        if (m.unlit) {
            mat = std::make_unique<Material>("Universal Render Pipeline/Unlit", m.name);
            mat->SetColor("_BaseColor", Display(m.baseColor));
            if (m.baseColorTexture >= 0)
                mat->SetTexture("_BaseMap", textures_[size_t(m.baseColorTexture)].get());
            if (m.alphaMode == ImportedAlphaMode::Mask) {
                mat->SetFloat("_AlphaClip", 1);
                mat->SetFloat("_Cutoff", m.alphaCutoff);
                mat->set_renderQueue(RenderQueue::AlphaTest);
            } else if (m.alphaMode == ImportedAlphaMode::Blend) {
                mat->SetFloat("_Surface", 1);
                mat->set_renderQueue(RenderQueue::Transparent);
            }
        } else {
            mat = std::make_unique<Material>("Standard", m.name);
            mat->SetColor("_Color", Display(m.baseColor));
            if (m.baseColorTexture >= 0)
                mat->SetTexture("_MainTex", textures_[size_t(m.baseColorTexture)].get());
            mat->SetFloat("_Metallic", m.metallic);
            // Smoothness is the complement of roughness: 0.3 becomes 0.7. Both scalars are set
            // even when the map below already has the factors multiplied in.
            mat->SetFloat("_Glossiness", 1 - m.roughness);
            if (m.metallicRoughnessTexture >= 0)
                mat->SetTexture("_MetallicGlossMap",
                                remap(m.metallicRoughnessTexture, m.metallic, m.roughness, true));
            if (m.normalTexture >= 0) {
                mat->SetTexture("_BumpMap", textures_[size_t(m.normalTexture)].get());
                mat->SetFloat("_BumpScale", m.normalScale);
            }
            if (m.occlusionTexture >= 0) {
                // The occlusion case ignores the two factors, so passing 0, 0 lets all materials
                // with this image share one map; the strength is set as a separate property.
                mat->SetTexture("_OcclusionMap", remap(m.occlusionTexture, 0, 0, false));
                mat->SetFloat("_OcclusionStrength", m.occlusionStrength);
            }
            mat->SetColor("_EmissionColor",
                          Color(Display(m.emissive.x), Display(m.emissive.y), Display(m.emissive.z), 1));
            if (m.emissiveTexture >= 0)
                mat->SetTexture("_EmissionMap", textures_[size_t(m.emissiveTexture)].get());
            if (m.alphaMode == ImportedAlphaMode::Mask) {
                mat->SetFloat("_Mode", 1);
                mat->SetFloat("_Cutoff", m.alphaCutoff);
                mat->set_renderQueue(RenderQueue::AlphaTest);
            } else if (m.alphaMode == ImportedAlphaMode::Blend) {
                mat->SetFloat("_Mode", 2);
                mat->set_renderQueue(RenderQueue::Transparent);
            }
        }
        if (m.doubleSided) mat->SetFloat("_Cull", 0);
        // One material is added per file material, in file order, so a submesh's material index
        // can be used on materials_ directly.
        materials_.push_back(std::move(mat));
    }
    // Kept outside materials_ so that it takes no index there. MaterialFor falls back to it, and
    // content reaches it as "material:default".
    defaultMaterial_ = std::make_unique<Material>("Standard", "Default");
    defaultMaterial_->SetFloat("_Glossiness", 0);  // glTF's default material: white, rough
}

// Walks the nodes, not the file's meshes, so a mesh that no node draws is not built, and nodes
// that draw the same mesh with the same skin share one.
void ModelAsset::MakeMeshes(const ImportedModel& model) {
    // One engine mesh per file mesh and skin: the bind poses belong to the skin.
    std::map<std::pair<int, int>, int> made;
    // Nodes without a mesh keep the default entry, whose mesh of -1 tells Node and TemplateRoot to
    // add no renderer.
    drawn_.assign(layout_.nodes.size(), Drawn{});
    for (size_t n = 0; n < layout_.nodes.size(); ++n) {
        const ImportedNode& node = layout_.nodes[n];
        if (node.mesh < 0) continue;
        const ImportedMesh& src = model.meshes[size_t(node.mesh)];
        // The skin counts only if the mesh has joints. File mesh 0 drawn once with skin 1 and once
        // without a skin gives the keys (0, 1) and (0, -1), so two engine meshes.
        const bool skinned = !src.joints.empty() && node.skin >= 0;
        const int skin = skinned ? node.skin : -1;
        auto key = std::make_pair(node.mesh, skin);
        auto it = made.find(key);
        if (it == made.end()) {
            auto mesh = std::make_unique<Mesh>(src.name);
            mesh->set_vertices(src.positions);
            mesh->set_normals(src.normals);
            mesh->set_uv(src.uvs);
            if (!src.uvs1.empty()) mesh->set_uv2(src.uvs1);
            if (!src.tangents.empty()) mesh->set_tangents(src.tangents);
            if (!src.colors.empty()) {
                std::vector<Color> c;
                c.reserve(src.colors.size());
                for (const auto& x : src.colors) c.push_back(Display(x));
                // Vertex colours are linear in the file too, and get the same conversion as
                // material colours.
                mesh->set_colors(std::move(c));
            }
            if (skinned) {
                // One entry per vertex, counted from the joints, so src.weights must be at least
                // as long.
                std::vector<BoneWeight> w(src.joints.size());
                for (size_t v = 0; v < w.size(); ++v) w[v] = BoneWeight{src.joints[v], src.weights[v]};
                mesh->set_boneWeights(std::move(w));
                // The matrices stay in the skin's joint order. Instantiate and TemplateRoot list
                // the bones in that same order, which is what pairs each bone with its bind pose.
                mesh->set_bindposes(layout_.skins[size_t(skin)].inverseBindMatrices);
            }
            // Each target is a single frame at weight 100, its full effect. That is why the file's
            // 0..1 weights are multiplied by 100 below and in MakeClips.
            for (const auto& t : src.targets) mesh->AddBlendShapeFrame(t.name, 100, t.positions, t.normals);
            mesh->set_subMeshCount(static_cast<int>(src.subMeshes.size()));
            for (size_t s = 0; s < src.subMeshes.size(); ++s)
                mesh->SetTriangles(
                    std::vector<int>(src.subMeshes[s].indices.begin(), src.subMeshes[s].indices.end()),
                    static_cast<int>(s));
            mesh->RecalculateBounds();
            meshes_.push_back(std::move(mesh));
            // Positions in meshes_ follow first use in node order: if the first node that draws
            // uses file mesh 2, that mesh becomes meshes_[0].
            it = made.emplace(key, int(meshes_.size()) - 1).first;
        }
        Drawn& d = drawn_[n];
        d.mesh = it->second;
        // Wider than `skinned` above: a mesh with morph targets needs the skinned renderer for its
        // blend shape weights even without bones, and one with joints gets it even when the node
        // has no skin.
        d.skinned = skinned || !src.targets.empty() || !src.joints.empty();
        // Entry s belongs to submesh s, so this loop must keep the order used for SetTriangles.
        // Indices are stored unchecked; MaterialFor and TemplateRoot deal with those out of range.
        for (const auto& s : src.subMeshes) d.materials.push_back(s.material);
        // The node's own morph weights, else its mesh's, as the starting pose (0..100).
        std::vector<float> w = node.weights.size() == src.targets.size() ? node.weights : src.weightsDefault;
        // w is a copy because node.weights, one of its two sources, is the very list cleared here.
        // A file weight of 0.5 is stored as 50.
        layout_.nodes[n].weights.clear();
        for (float x : w) layout_.nodes[n].weights.push_back(x * 100);
    }
}

// Walks down from the roots with a stack of nodes and their finished paths. A root "Body" with a
// child "Arm" gives "Body" and "Body/Arm". NameNodes leaves no name empty, so an empty path can
// only mean that no root leads to the node.
std::vector<std::string> ModelAsset::NodePaths() const {
    std::vector<std::string> paths(layout_.nodes.size());
    std::vector<std::pair<int, std::string>> todo;
    for (int r : layout_.roots) todo.emplace_back(r, layout_.nodes[size_t(r)].name);
    while (!todo.empty()) {
        // Taken by value, since pop_back destroys the entry it comes from.
        auto [i, path] = todo.back();
        todo.pop_back();
        paths[size_t(i)] = path;
        for (int c : layout_.nodes[size_t(i)].children)
            todo.emplace_back(c, path + "/" + layout_.nodes[size_t(c)].name);
    }
    return paths;
}

void ModelAsset::MakeClips(const ImportedModel& model) {
    const std::vector<std::string> paths = NodePaths();
    for (const auto& a : model.animations) {
        std::vector<KeyframeTrack> tracks;
        float length = 0;
        for (const auto& c : a.channels) {
            if (paths[size_t(c.node)].empty()) continue;  // a node outside the model's scene
            KeyframeTrack t;
            t.path = paths[size_t(c.node)];
            // A channel path other than the three named here is treated as blend shape weights.
            t.channel = c.path == ImportedChannelPath::Translation ? KeyframeTrack::Channel::Position
                        : c.path == ImportedChannelPath::Rotation  ? KeyframeTrack::Channel::Rotation
                        : c.path == ImportedChannelPath::Scale     ? KeyframeTrack::Channel::Scale
                                                               : KeyframeTrack::Channel::BlendShapeWeights;
            t.interpolation = c.interpolation == ImportedInterpolation::Step
                                  ? KeyframeTrack::Interpolation::Step
                              : c.interpolation == ImportedInterpolation::Linear
                                  ? KeyframeTrack::Interpolation::Linear
                                  : KeyframeTrack::Interpolation::CubicSpline;
            t.components = c.components;
            t.times = c.times;
            t.values = c.values;
            if (t.channel == KeyframeTrack::Channel::BlendShapeWeights)
                for (auto& v : t.values) v *= 100;
            // The clip lasts as long as its longest kept track: tracks ending at 1.5 and 2 give 2.
            // Skipped channels don't count.
            length = std::max(length, t.endTime());
            tracks.push_back(std::move(t));
        }
        // A clip is added even when no track was kept, so clip indices still match the file's
        // animations.
        clips_.push_back(std::make_shared<AnimationClip>(a.name, length, AnimationClip::Wrap::Loop,
                                                         std::vector<CurveBinding>{},
                                                         std::vector<TimedCall>{}, std::move(tracks)));
    }
}

// The vectors are not emptied here, so this asset still owns the part objects until its destructor
// runs.
void ModelAsset::DestroyAsset() {
    for (auto& m : meshes_) m->DestroyAsset();
    for (auto& t : textures_) t->DestroyAsset();
    Object::DestroyAsset();
}

// Covers submeshes without a material (index below 0) as well as indices past the end, so the
// result is never null.
Material* ModelAsset::MaterialFor(int index) const {
    return index >= 0 && index < static_cast<int>(materials_.size()) ? materials_[static_cast<size_t>(index)].get()
                                                                    : defaultMaterial_.get();
}

// Creates the object for one node, then calls itself for the children with the new transform as
// parent. Each object is noted in `made` under its node index, which Instantiate needs to connect
// bones.
SceneObject* ModelAsset::Node(int index, Transform* parent, std::vector<SceneObject*>& made) const {
    const ImportedNode& n = layout_.nodes[static_cast<size_t>(index)];
    SceneObject* o = SceneObject::Create(n.name, parent);
    made[size_t(index)] = o;
    o->transform()->set_localPosition(n.localPosition);
    o->transform()->set_localRotation(n.localRotation);
    o->transform()->set_localScale(n.localScale);
    const Drawn& d = drawn_[size_t(index)];
    if (d.mesh >= 0) {
        std::vector<Material*> mats;
        for (int m : d.materials) mats.push_back(MaterialFor(m));
        if (d.skinned) {
            auto* r = o->AddComponent<SkinnedMeshRenderer>();
            // Instances point at the asset's own mesh and materials, so a change made through
            // these pointers shows in every instance.
            r->sharedMesh = meshes_[size_t(d.mesh)].get();
            r->set_sharedMaterials(mats);
            r->blendShapeWeights = n.weights;
        } else {
            o->AddComponent<MeshFilter>()->sharedMesh = meshes_[size_t(d.mesh)].get();
            o->AddComponent<MeshRenderer>()->set_sharedMaterials(mats);
        }
    }
    for (int c : n.children) Node(c, o->transform(), made);
    return o;
}

SceneObject* ModelAsset::Instantiate(Transform* parent) const {
    SceneObject* root = SceneObject::Create(name(), parent);
    // Entries stay null for nodes that no root leads to.
    std::vector<SceneObject*> made(layout_.nodes.size(), nullptr);
    for (int r : layout_.roots) Node(r, root->transform(), made);
    // Bones need a second pass, because a joint's object may be created after the node whose skin
    // uses it.
    for (size_t i = 0; i < layout_.nodes.size(); ++i) {
        const ImportedNode& n = layout_.nodes[i];
        if (!made[i] || n.skin < 0) continue;
        auto* r = made[i]->GetComponent<SkinnedMeshRenderer>();
        // A node can name a skin and still have no skinned renderer, for instance when it draws no
        // mesh.
        if (!r) continue;
        // A joint outside the scene adds a null bone instead of being skipped, as leaving it out
        // would shift the later bones against their bind poses.
        for (int j : layout_.skins[size_t(n.skin)].joints)
            r->bones.emplace_back(made[size_t(j)] ? made[size_t(j)]->transform() : nullptr);
    }
    if (!clips_.empty()) {
        auto* a = root->AddComponent<Animation>();
        a->clip = clips_[0];
        a->clips = clips_;
        a->Play();
    }
    return root;
}

// Mirrors Node and Instantiate as data, so a change to components, fields or order there has to be
// made here too. Node objects are first built flat, by index, and then moved into their parents.
nlohmann::json ModelAsset::TemplateRoot(const std::string& path) const {
    using nlohmann::json;
    // Gives names such as "assets/fox.glb#mesh:0"; a negative index gives "#material:default".
    auto part = [&](const std::string& kind, int index) {
        return path + "#" + kind + ":" + (index < 0 ? std::string("default") : std::to_string(index));
    };
    std::vector<json> nodes(layout_.nodes.size());
    for (size_t i = 0; i < layout_.nodes.size(); ++i) {
        const ImportedNode& n = layout_.nodes[i];
        const Quaternion& q = n.localRotation;
        // The id carries the node index, so bones can refer to a node as "#node5" wherever it ends
        // up in the tree.
        json o = {{"id", "node" + std::to_string(i)},
                  {"name", n.name},
                  {"transform",
                   {{"position", {n.localPosition.x, n.localPosition.y, n.localPosition.z}},
                    {"rotation", {q.x, q.y, q.z, q.w}},
                    {"scale", {n.localScale.x, n.localScale.y, n.localScale.z}}}}};
        const Drawn& d = drawn_[i];
        if (d.mesh >= 0) {
            json mats = json::array();
            // An index past the end is turned into -1 and so into the default material, matching
            // MaterialFor.
            for (int m : d.materials) mats.push_back(part("material", m < int(materials_.size()) ? m : -1));
            if (d.skinned) {
                json fields = {{"sharedMesh", part("mesh", d.mesh)},
                               {"sharedMaterials", mats},
                               {"blendShapeWeights", n.weights}};
                if (n.skin >= 0) {
                    json bones = json::array();
                    for (int j : layout_.skins[size_t(n.skin)].joints)
                        bones.push_back("#node" + std::to_string(j));
                    fields["bones"] = bones;
                }
                o["components"] = json::array({{{"type", "SkinnedMeshRenderer"}, {"fields", fields}}});
            } else {
                o["components"] =
                    json::array({{{"type", "MeshFilter"}, {"fields", {{"sharedMesh", part("mesh", d.mesh)}}}},
                                 {{"type", "MeshRenderer"}, {"fields", {{"sharedMaterials", mats}}}}});
            }
        }
        nodes[i] = std::move(o);
    }
    // Children are put in from the leaves up, so each node carries its whole subtree.
    std::vector<int> order;
    std::vector<int> stack(layout_.roots.begin(), layout_.roots.end());
    std::vector<bool> reached(layout_.nodes.size(), false);
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        // Visiting a node once keeps it from being listed twice and lets the loop end even if
        // child lists form a cycle.
        if (reached[size_t(i)]) continue;
        reached[size_t(i)] = true;
        order.push_back(i);
        for (int c : layout_.nodes[size_t(i)].children) stack.push_back(c);
    }
    // With root 0 holding 1 and 2, and 1 holding 3, the order is 0, 2, 1, 3. Backwards, 1 takes in
    // 3 before 0 takes in 1 and 2. The other way round, 1 would be moved into 0 without its child.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto& children = layout_.nodes[size_t(*it)].children;
        if (children.empty()) continue;
        json list = json::array();
        // Moving empties the slot in `nodes`, so this counts on each node having one parent.
        for (int c : children) list.push_back(std::move(nodes[size_t(c)]));
        nodes[size_t(*it)]["children"] = std::move(list);
    }
    json root = {{"name", name()}};
    json children = json::array();
    // The roots go last, when their subtrees are complete. Nodes that no root leads to are left
    // out, as in Instantiate.
    for (int r : layout_.roots) children.push_back(std::move(nodes[size_t(r)]));
    root["children"] = std::move(children);
    // Matches Instantiate: the first clip is the current one, and playAutomatically stands in for
    // its call to Play.
    if (!clips_.empty()) {
        json clips = json::array();
        for (size_t c = 0; c < clips_.size(); ++c) clips.push_back(part("clip", int(c)));
        root["components"] = json::array(
            {{{"type", "Animation"},
              {"fields", {{"clip", part("clip", 0)}, {"clips", clips}, {"playAutomatically", true}}}}});
    }
    return root;
}

// Finds a part by index or by name, limited to the requested type. Returns null when nothing fits;
// the asset keeps ownership of what it returns.
Object* ModelAsset::FindSubAsset(std::string_view name, std::type_index type) const {
    // Asking for plain Object accepts a part of whatever kind matches.
    const bool any = type == typeid(Object);
    // "kind:index" names a part by its place in the file.
    if (auto colon = name.find(':'); colon != std::string_view::npos) {
        const std::string_view kind = name.substr(0, colon), at = name.substr(colon + 1);
        int index = -1;
        const bool isDefault = at == "default";
        if (!isDefault) {
            // Accepts digits alone, so signs and spaces are refused, and at most nine of them, so
            // stoi cannot overflow: 999999999 still fits a 32-bit int.
            if (at.empty() ||
                !std::all_of(at.begin(), at.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                at.size() > 9)
                return nullptr;
            index = std::stoi(std::string(at));
        }
        auto pick = [&](auto& list) -> Object* {
            // "default" leaves the index at -1, so it finds nothing here; only the material kind
            // gives it a meaning.
            return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
        };
        // Kind and requested type must agree: "mesh:0" asked for as a Material gives null.
        if (kind == "mesh" && (any || type == typeid(Mesh))) return pick(meshes_);
        if (kind == "material" && (any || type == typeid(Material)))
            return isDefault ? defaultMaterial_.get() : pick(materials_);
        if (kind == "texture" && (any || type == typeid(Texture2D) || type == typeid(Texture)))
            return pick(textures_);
        if (kind == "clip" && (any || type == typeid(AnimationClip))) return pick(clips_);
        return nullptr;
    }
    auto named = [&](auto& list) -> Object* {
        // With duplicate names the first in the list wins; the others can be reached by index.
        for (auto& o : list)
            if (o->name() == name) return o.get();
        return nullptr;
    };
    // For a request of type Object the order of these searches decides: if a clip and a mesh are
    // both called "Walk", the clip is returned. The default material is not in materials_, so it
    // is not found by name.
    Object* found = nullptr;
    if (!found && (any || type == typeid(AnimationClip))) found = named(clips_);
    if (!found && (any || type == typeid(Mesh))) found = named(meshes_);
    if (!found && (any || type == typeid(Material))) found = named(materials_);
    if (!found && (any || type == typeid(Texture2D) || type == typeid(Texture))) found = named(textures_);
    return found;
}

}  // namespace arbook
