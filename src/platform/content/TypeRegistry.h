#pragma once
// The reflection registry: every component type, data asset type, record and enum that content
// can name. A type registers itself in its own .cpp with one statement:
//
//   ARBOOK_REGISTER_COMPONENT(GazeReticle, [](auto& t) {
//       t.Field("fillTime", &GazeReticle::fillTime);
//       t.Method("Reset", &GazeReticle::Reset);
//       t.Base(typeOf<InteractiveItem>);    // inherit a registered base's fields and operations
//   });
//   ARBOOK_REGISTER_ENUM(EaseType, {{"Linear", EaseType::Linear}, {"OutBack", EaseType::OutBack}});
//   ARBOOK_REGISTER_DATA_ASSET(ExperimentList, [](auto& t) { t.Field("experiments",
//   &ExperimentList::experiments); }); ARBOOK_REGISTER_RECORD(ExperimentData, [](auto& t) { t.Field("title",
//   &ExperimentData::title); });
//
// Fields absent from content keep the class defaults, so registration lists names, not values.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeBuilder.h"
#include "platform/content/TypeInfo.h"
#include "platform/core/Component.h"

namespace arbook {

class Transform;

class TypeRegistry {
public:
    template <class C, class F>
    static bool RegisterComponent(std::string_view name, F&& describe) {
        static_assert(std::is_base_of_v<Component, C>, "components derive Component");
        TypeInfo info = Begin<C>(name, TypeKind::Component);
        // The engine's own bases are never attached from content.
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C> &&
                      !std::is_same_v<C, Component> && !std::is_same_v<C, Transform>)
            info.createComponent = [] {
                auto c = std::make_unique<C>();
                c->set_hooks(Component::HooksOf<C>());
                return std::unique_ptr<Component>(std::move(c));
            };
        if constexpr (!std::is_same_v<C, Component>)
            info.bases.push_back(BaseInfo{typeid(Component), [](void* p) -> void* {
                                              return static_cast<Component*>(static_cast<C*>(p));
                                          }});
        TypeBuilder<C> builder(info);
        describe(builder);
        return Add(std::move(info));
    }

    template <class C, class F>
    static bool RegisterDataAsset(std::string_view name, F&& describe) {
        static_assert(std::is_base_of_v<Object, C>, "data assets derive Object");
        TypeInfo info = Begin<C>(name, TypeKind::DataAsset);
        if constexpr (!std::is_abstract_v<C>)
            info.createAsset = [] { return std::shared_ptr<Object>(std::make_shared<C>()); };
        TypeBuilder<C> builder(info);
        describe(builder);
        return Add(std::move(info));
    }

    template <class C, class F>
    static bool RegisterRecord(std::string_view name, F&& describe) {
        TypeInfo info = Begin<C>(name, std::is_base_of_v<Object, C> ? TypeKind::Object : TypeKind::Record);
        TypeBuilder<C> builder(info);
        describe(builder);
        return Add(std::move(info));
    }

    template <class E>
    static bool RegisterEnum(std::string_view name,
                             std::initializer_list<std::pair<std::string_view, E>> values) {
        static_assert(std::is_enum_v<E>);
        std::vector<std::pair<std::string, int64_t>> v;
        for (auto& [n, e] : values) v.emplace_back(std::string(n), static_cast<int64_t>(e));
        return AddEnum(typeid(E), ShortName(name), std::move(v));
    }

    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    // The registered type of an object's dynamic type (null when unregistered).
    static const TypeInfo* FindFor(const Object& object);
    static std::vector<const TypeInfo*> All();

    // A new component of the named type with its typeName set; null when unknown or abstract.
    static std::unique_ptr<Component> CreateComponent(std::string_view name);
    static std::unique_ptr<Component> CreateComponent(const TypeInfo& info);

    // A field of `info` (or of its bases) on `object` (a pointer to exactly `info.type`).
    struct BoundField {
        const FieldInfo* field = nullptr;
        void* target = nullptr;  // the object as the type that registered the field
        explicit operator bool() const { return field != nullptr; }
    };
    static BoundField FindField(const TypeInfo& info, void* object, std::string_view name);
    // Every field, bases first, in registration order.
    static void ForEachField(const TypeInfo& info, void* object,
                             const std::function<void(const FieldInfo&, void*)>& fn);

    struct BoundMethod {
        const MethodInfo* method = nullptr;
        void* target = nullptr;
        explicit operator bool() const { return method != nullptr; }
    };
    static BoundMethod FindMethod(const TypeInfo& info, void* object, std::string_view name);
    // Whether `info` (or a base) has an operation `name`, and with how many arguments.
    static const MethodInfo* FindMethod(const TypeInfo& info, std::string_view name);

    // Sets fields from a JSON object; an unknown field fails the read, absent fields are kept.
    static void ReadFields(const TypeInfo& info, void* object, const nlohmann::json& fields,
                           ReadContext& ctx);
    // One member of such a fields object, by its key.
    static void ReadField(const TypeInfo& info, void* object, std::string_view key,
                          const nlohmann::json& value, ReadContext& ctx);
    static nlohmann::json WriteFields(const TypeInfo& info, const void* object, WriteContext& ctx);

    // Field access by name on a registered object. SetField throws ContentError.
    static void SetField(Object& object, std::string_view name, const nlohmann::json& value,
                         ReadContext& ctx);
    static nlohmann::json GetField(const Object& object, std::string_view name, WriteContext& ctx);

    // The problems the checks of the object's type (and its bases) find in its values.
    static std::vector<std::string> Check(Object& object);

    // Runs the operation `name` on `target` (for a scene object: the object's own operations, else
    // the first component that has one). Errors are logged; returns whether it ran.
    static bool Invoke(Object& target, std::string_view name, std::span<const MethodArg> args = {});

    // The object as a pointer to exactly `info.type`, or null when it is not one.
    static void* AsType(const TypeInfo& info, Object& object) {
        return info.fromObject ? info.fromObject(&object) : nullptr;
    }

    static std::string ShortName(std::string_view qualified);
    // An object's name for messages: a component shows its scene object's name.
    static std::string DisplayName(const Object& object);

private:
    template <class C>
    static TypeInfo Begin(std::string_view name, TypeKind kind) {
        TypeInfo info;
        info.name = ShortName(name);
        info.type = typeid(C);
        info.kind = kind;
        if constexpr (std::is_base_of_v<Object, C> && std::is_polymorphic_v<C>)
            info.fromObject = [](Object* o) -> void* { return dynamic_cast<C*>(o); };
        return info;
    }
    static bool Add(TypeInfo info);
    static bool AddEnum(std::type_index type, std::string name,
                        std::vector<std::pair<std::string, int64_t>> values);
};

}  // namespace arbook

#define ARBOOK_CONTENT_CONCAT_(a, b) a##b
#define ARBOOK_CONTENT_CONCAT(a, b) ARBOOK_CONTENT_CONCAT_(a, b)
#define ARBOOK_CONTENT_UNIQUE(prefix) ARBOOK_CONTENT_CONCAT(prefix, __COUNTER__)

#define ARBOOK_REGISTER_COMPONENT(Type, ...)                                        \
    namespace {                                                                     \
    [[maybe_unused]] const bool ARBOOK_CONTENT_UNIQUE(arbookRegisteredComponent_) = \
        ::arbook::TypeRegistry::RegisterComponent<Type>(#Type, __VA_ARGS__);        \
    }
#define ARBOOK_REGISTER_DATA_ASSET(Type, ...)                                       \
    namespace {                                                                     \
    [[maybe_unused]] const bool ARBOOK_CONTENT_UNIQUE(arbookRegisteredDataAsset_) = \
        ::arbook::TypeRegistry::RegisterDataAsset<Type>(#Type, __VA_ARGS__);        \
    }
#define ARBOOK_REGISTER_RECORD(Type, ...)                                        \
    namespace {                                                                  \
    [[maybe_unused]] const bool ARBOOK_CONTENT_UNIQUE(arbookRegisteredRecord_) = \
        ::arbook::TypeRegistry::RegisterRecord<Type>(#Type, __VA_ARGS__);        \
    }
#define ARBOOK_REGISTER_ENUM(Type, ...)                                        \
    namespace {                                                                \
    [[maybe_unused]] const bool ARBOOK_CONTENT_UNIQUE(arbookRegisteredEnum_) = \
        ::arbook::TypeRegistry::RegisterEnum<Type>(#Type, __VA_ARGS__);        \
    }
