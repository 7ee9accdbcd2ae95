#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/content/import/ImportedModel.h"
#include "platform/core/Object.h"

namespace arbook {

class Material;
class Mesh;
class SceneObject;
class Texture2D;
class Transform;

// An imported model as engine assets: a Texture2D per image, a Mesh per mesh (a submesh per
// material), a Material per material ("Standard", lit; transparent ones in the transparent
// queue), and the node hierarchy to instantiate. The asset owns them; instances share them, as
// objects made from a model file share its meshes and materials.
class ModelAsset final : public Object {
public:
    explicit ModelAsset(const ImportedModel& model, std::string name = {});
    ~ModelAsset() override;

    // Builds the hierarchy under `parent` (or in the active scene): a root object named after the
    // asset with one child per scene root, each node with its transform, and a MeshFilter and
    // MeshRenderer where the node has a mesh.
    SceneObject* Instantiate(Transform* parent = nullptr) const;

    const std::vector<std::unique_ptr<Mesh>>& meshes() const { return meshes_; }
    const std::vector<std::unique_ptr<Material>>& materials() const { return materials_; }
    const std::vector<std::unique_ptr<Texture2D>>& textures() const { return textures_; }

    void DestroyAsset() override;

private:
    SceneObject* Node(int index, Transform* parent) const;
    Material* MaterialFor(int index) const;

    ImportedModel layout_;  // nodes and roots only; the data lives in the assets below
    std::vector<std::unique_ptr<Texture2D>> textures_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::unique_ptr<Material> defaultMaterial_;
};

}  // namespace arbook
