#pragma once

#include <string>

#include "platform/content/import/ImportedModel.h"

namespace arbook {

// glTF 2.0 models (.gltf with its .bin and images, .gltf with embedded data, .glb) to an
// ImportedModel: the node hierarchy of the model's scene with its transforms, triangle meshes with
// normals and texture coordinates, base-colour factors and textures. The whole file is checked
// before anything is returned, so a malformed model throws one ImportError naming the file and
// the first fault, and never yields part of a model.
class GltfImporter {
public:
    static ImportedModel Load(const std::string& path);
};

}  // namespace arbook
