#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/content/SubAssetContainer.h"
#include "platform/content/import/ImportedModel.h"
#include "platform/core/Object.h"

namespace arbook {

class AnimationClip;
class Material;
class Mesh;
class SceneObject;
class Texture2D;
class Transform;

// An imported model as engine assets: a Texture2D per image (and per map the engine's shaders
// read in other channels), a Mesh per mesh and skin (a submesh per material, with its joints'
// weights, bind poses and blend shapes), a Material per material ("Standard" metallic-roughness
// lit; "Universal Render Pipeline/Unlit" for unlit ones; cut-out, transparent and double-sided as
// the file says), an AnimationClip per animation (looping), and the node hierarchy to
// instantiate. The asset owns them; instances share them, as objects made from a model file
// share its meshes and materials.
//
// In content a model file is also a template ({"template": "assets/fox.glb"}), and its parts
// are assets of their own: "assets/fox.glb#Walk" (a clip by name), "#mesh:0", "#material:1",
// "#texture:2", "#clip:0" (by index).
class ModelAsset final : public Object, public SubAssetContainer {
public:
    explicit ModelAsset(const ImportedModel& model, std::string name = {});
    ~ModelAsset() override;

    // Builds the hierarchy under `parent` (or in the active scene): a root object named after the
    // asset with one child per scene root, each node with its transform; a MeshFilter and
    // MeshRenderer where a node draws a rigid mesh, a SkinnedMeshRenderer where it draws a
    // skinned or morphing one; and an Animation playing the first clip on the root.
    SceneObject* Instantiate(Transform* parent = nullptr) const;
    // The same hierarchy as template JSON, naming this asset's parts under `path`.
    nlohmann::json TemplateRoot(const std::string& path) const;

    const std::vector<std::unique_ptr<Mesh>>& meshes() const { return meshes_; }
    const std::vector<std::unique_ptr<Material>>& materials() const { return materials_; }
    const std::vector<std::unique_ptr<Texture2D>>& textures() const { return textures_; }
    const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return clips_; }
    // Problems the file had that left it usable, each naming the file and the item.
    const std::vector<std::string>& warnings() const { return layout_.warnings; }

    Object* FindSubAsset(std::string_view name, std::type_index type) const override;
    void DestroyAsset() override;

private:
    struct Drawn {
        int mesh = -1;  // into meshes_
        std::vector<int> materials;
        bool skinned = false;
    };
    void MakeMaterials(const ImportedModel& model);
    void MakeMeshes(const ImportedModel& model);
    void MakeClips(const ImportedModel& model);
    SceneObject* Node(int index, Transform* parent, std::vector<SceneObject*>& made) const;
    Material* MaterialFor(int index) const;
    // Each node's path below the instance root ("Armature/Hips"), empty when not instantiated.
    std::vector<std::string> NodePaths() const;

    ImportedModel layout_;      // nodes, roots, skins and warnings; the data lives in the assets below
    std::vector<Drawn> drawn_;  // per node
    std::vector<std::unique_ptr<Texture2D>> textures_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::unique_ptr<Material> defaultMaterial_;
    std::vector<std::shared_ptr<AnimationClip>> clips_;
};

}  // namespace arbook
