#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace arbook {

// The type rules of the glTF 2.0 JSON schema for the parts a model is made of (asset, scenes,
// nodes, meshes, accessors, buffers, materials, textures, images, samplers), which the glTF
// parser itself lets pass: a property of the wrong type is an error, not a default. Throws
// ImportError naming `file` and the JSON path of the first offending value.
class GltfSchema {
public:
    static void Check(const nlohmann::json& document, const std::string& file);
};

}  // namespace arbook
