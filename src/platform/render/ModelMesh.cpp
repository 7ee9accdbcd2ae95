// A model file named where a mesh is expected (a MeshFilter's "sharedMesh" in content) gives the
// file's first mesh with all its submeshes; the renderer beside the filter brings the materials.
// A generated shape (the coloring page's model, whose texture layout follows the printed
// drawing) is placed this way without a component that instantiates the whole model.

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/import/GltfImporter.h"
#include "platform/content/import/ImportError.h"
#include "platform/render/Mesh.h"
#include "platform/render/ModelAsset.h"

namespace arbook {

ARBOOK_REGISTER_ASSET_LOADER(Mesh, {".gltf", ".glb"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<Mesh> {
                                 try {
                                     const ModelAsset model(GltfImporter::Load(ctx.fullPath), ctx.path);
                                     if (model.meshes().empty()) ctx.Fail("the model has no mesh");
                                     return Mesh::Copy(*model.meshes().front(), ctx.path);
                                 } catch (const ImportError& e) {
                                     ctx.Fail(e.problem());
                                 }
                             });

}  // namespace arbook
