#pragma once
// What the registry knows about a type: how to make it, its fields and its operations.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/content/MethodArg.h"
#include "platform/content/ReadContext.h"
#include "platform/content/WriteContext.h"

namespace arbook {

class Component;
class Object;

enum class TypeKind {
    Component,  // attached to scene objects; made by the scene loader
    DataAsset,  // an Object read from a *.asset.json file
    Record,     // a plain struct used as a field value
    Object,     // other engine objects operations can be invoked on (SceneObject)
};

// Fields and operations take the object as a pointer to exactly the type that registered them.
struct FieldInfo {
    std::string name;
    std::function<void(void* object, const nlohmann::json& value, ReadContext& ctx)> read;
    std::function<nlohmann::json(const void* object, WriteContext& ctx)> write;
};

struct MethodInfo {
    std::string name;
    size_t arity = 0;
    // Throws std::invalid_argument when the arguments do not fit.
    std::function<void(void* object, std::span<const MethodArg> args)> invoke;
};

struct BaseInfo {
    std::type_index type;
    void* (*upcast)(void* derived);
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    TypeKind kind = TypeKind::Record;
    std::function<std::unique_ptr<Component>()> createComponent;  // empty for abstract types
    std::function<std::shared_ptr<Object>()> createAsset;         // data assets
    void* (*fromObject)(Object*) = nullptr;                       // the object as this type, or null
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<BaseInfo> bases;
    // Authored values out of range, one line each (`arbook validate` reports them); may be empty.
    std::function<void(const void* object, std::vector<std::string>& problems)> check;
};

}  // namespace arbook
