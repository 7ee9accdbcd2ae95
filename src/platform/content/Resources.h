#pragma once
// Assets by name from the book's assets/resources/ folder (the engine's Resources.Load):
// Resources::Load<TextAsset>("planets/Mars") reads assets/resources/planets/Mars.txt (or another
// extension a loader of that type takes).

#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/Object.h"

namespace arbook {

class Resources {
public:
    static constexpr const char* Folder = "assets/resources/";
    template <class T>
    static std::shared_ptr<T> Load(const std::string& name) {
        return std::dynamic_pointer_cast<T>(Load(name, typeid(T)));
    }
    // Null when there is no such resource; a resource that fails to load logs its error.
    static std::shared_ptr<Object> Load(const std::string& name, std::type_index type);
};

}  // namespace arbook
