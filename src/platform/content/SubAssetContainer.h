#pragma once
// An asset made of parts that content names on their own, as "file#part": a model file's
// meshes, materials, textures and clips ("assets/fox.glb#Walk", "assets/fox.glb#mesh:0").

#include <string_view>
#include <typeindex>

namespace arbook {

class Object;

class SubAssetContainer {
public:
    virtual ~SubAssetContainer() = default;
    // The part called `name` that is a `type` (any part for typeid(Object)), or null. The part
    // lives as long as the container.
    virtual Object* FindSubAsset(std::string_view name, std::type_index type) const = 0;
};

}  // namespace arbook
