#include "platform/render/ModelAsset.h"

#include <cstring>
#include <filesystem>

#include "platform/content/TypeRegistry.h"
#include "platform/content/import/GltfImporter.h"
#include "platform/content/import/ImageImporter.h"
#include "platform/content/import/ImportError.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"

namespace arbook {

namespace {

std::unique_ptr<Texture2D> MakeTexture(const ImportedImage& img) {
    auto t = std::make_unique<Texture2D>(img.width, img.height, TextureFormat::RGBA32, true, img.name);
    std::vector<Color32> px(static_cast<size_t>(img.width) * img.height);
    std::memcpy(px.data(), img.rgba.data(), px.size() * 4);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

}  // namespace

ARBOOK_REGISTER_ASSET_LOADER(Texture2D, {".png", ".jpg", ".jpeg"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<Texture2D> {
                                 try {
                                     const auto bytes = ctx.ReadBytes();
                                     ImportedImage img = ImageImporter::Decode(bytes, ctx.path);
                                     std::shared_ptr<Texture2D> t = MakeTexture(img);
                                     t->set_name(ctx.path);
                                     return t;
                                 } catch (const ImportError& e) {
                                     ctx.Fail(e.problem());
                                 }
                             });

ARBOOK_REGISTER_ASSET_LOADER(ModelAsset, {".gltf", ".glb"}, [](const AssetLoadContext& ctx) -> std::shared_ptr<ModelAsset> {
    try {
        return std::make_shared<ModelAsset>(GltfImporter::Load(ctx.fullPath), ctx.path);
    } catch (const ImportError& e) {
        ctx.Fail(e.problem());
    }
});

ModelAsset::ModelAsset(const ImportedModel& model, std::string name)
    : Object(name.empty() ? std::filesystem::path(model.source).stem().string() : std::move(name)) {
    layout_.source = model.source;
    layout_.nodes = model.nodes;
    layout_.roots = model.roots;
    for (const auto& img : model.images) textures_.push_back(MakeTexture(img));
    for (const auto& m : model.materials) {
        auto mat = std::make_unique<Material>("Standard", m.name);
        mat->set_color(m.baseColor);
        if (m.baseColorTexture >= 0) mat->set_mainTexture(textures_[static_cast<size_t>(m.baseColorTexture)].get());
        if (m.alphaMode == ImportedAlphaMode::Blend) {
            mat->SetFloat("_Mode", 3);
            mat->set_renderQueue(3000);
        }
        materials_.push_back(std::move(mat));
    }
    defaultMaterial_ = std::make_unique<Material>("Standard", "Default");
    for (const auto& src : model.meshes) {
        auto mesh = std::make_unique<Mesh>(src.name);
        mesh->set_vertices(src.positions);
        mesh->set_normals(src.normals);
        mesh->set_uv(src.uvs);
        mesh->set_subMeshCount(static_cast<int>(src.subMeshes.size()));
        for (size_t s = 0; s < src.subMeshes.size(); ++s)
            mesh->SetTriangles(std::vector<int>(src.subMeshes[s].indices.begin(), src.subMeshes[s].indices.end()),
                               static_cast<int>(s));
        mesh->RecalculateBounds();
        meshes_.push_back(std::move(mesh));
    }
    // Submesh materials, kept per mesh for instantiation.
    layout_.meshes.resize(model.meshes.size());
    for (size_t i = 0; i < model.meshes.size(); ++i) layout_.meshes[i].subMeshes = model.meshes[i].subMeshes;
    for (auto& m : layout_.meshes)
        for (auto& s : m.subMeshes) s.indices.clear();
}

ModelAsset::~ModelAsset() = default;

void ModelAsset::DestroyAsset() {
    for (auto& m : meshes_) m->DestroyAsset();
    for (auto& t : textures_) t->DestroyAsset();
    Object::DestroyAsset();
}

Material* ModelAsset::MaterialFor(int index) const {
    return index >= 0 && index < static_cast<int>(materials_.size()) ? materials_[static_cast<size_t>(index)].get()
                                                                    : defaultMaterial_.get();
}

SceneObject* ModelAsset::Node(int index, Transform* parent) const {
    const ImportedNode& n = layout_.nodes[static_cast<size_t>(index)];
    SceneObject* o = SceneObject::Create(n.name, parent);
    o->transform()->set_localPosition(n.localPosition);
    o->transform()->set_localRotation(n.localRotation);
    o->transform()->set_localScale(n.localScale);
    if (n.mesh >= 0) {
        o->AddComponent<MeshFilter>()->sharedMesh = meshes_[static_cast<size_t>(n.mesh)].get();
        std::vector<Material*> mats;
        for (const auto& s : layout_.meshes[static_cast<size_t>(n.mesh)].subMeshes) mats.push_back(MaterialFor(s.material));
        o->AddComponent<MeshRenderer>()->set_sharedMaterials(mats);
    }
    for (int c : n.children) Node(c, o->transform());
    return o;
}

SceneObject* ModelAsset::Instantiate(Transform* parent) const {
    SceneObject* root = SceneObject::Create(name(), parent);
    for (int r : layout_.roots) Node(r, root->transform());
    return root;
}

}  // namespace arbook
