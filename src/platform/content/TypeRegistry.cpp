/*
 * Holds the process-wide table of described types and enums, and does the by-name work on top of
 * it: creating components, reading and writing fields as JSON, running checks and invoking
 * operations. Registrations fill the table from static initialisers; later calls look a type up by
 * name or by C++ type. Searches then walk that type's own entries and its registered bases,
 * adjusting the object pointer at each step up. Fields and operations work on untyped pointers, so
 * a pointer must be to exactly the type whose entry is used.
 */
#include "platform/content/TypeRegistry.h"

#include <cxxabi.h>

#include <deque>
#include <map>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

namespace {

// The list keeps registration order, which decides the match when two names share one value.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;
};

struct Registry {
    // A deque, because push_back leaves existing elements in place: both maps below hold pointers
    // to them. A vector would leave those pointers dangling when it grows.
    std::deque<TypeInfo> types;
    // The transparent comparator lets Find look up a string_view without building a string.
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, EnumInfo> enums;
};

Registry& R() {
    // Built on first use, since registrations run from static initialisers of several source
    // files, whose relative order is not fixed.
    static Registry r;
    return r;
}

// Components carry their scene object's name in messages, as the engine shows them.
std::string NameOf(const Object& o) {
    if (auto* c = dynamic_cast<const Component*>(&o); c && c->sceneObject()) return c->sceneObject()->name();
    return o.name();
}

// Registration runs during static initialisation, where no caller could catch an exception, so a
// clash ends the program with a message.
[[noreturn]] void FailRegistration(const std::string& what) {
    std::fprintf(stderr, "arbook: %s\n", what.c_str());
    std::abort();
}

}  // namespace

std::string TypeRegistry::DisplayName(const Object& object) { return NameOf(object); }

std::string TypeRegistry::ShortName(std::string_view qualified) {
    // For "demo::ui::Panel" the last "::" is at 8, so the result starts at 10: "Panel". A name
    // without "::" is returned whole.
    auto pos = qualified.rfind("::");
    return std::string(pos == std::string_view::npos ? qualified : qualified.substr(pos + 2));
}

bool TypeRegistry::Add(TypeInfo info) {
    auto& r = R();
    // Names are stored without their namespace, so two types that differ only by namespace clash
    // here.
    if (r.byName.count(info.name)) FailRegistration("type '" + info.name + "' is registered twice");
    if (r.byType.count(info.type))
        FailRegistration("a C++ type is registered twice, second time as '" + info.name + "'");
    r.types.push_back(std::move(info));
    // From here on the stored entry is used, as `info` has been moved from.
    TypeInfo* t = &r.types.back();
    r.byName.emplace(t->name, t);
    r.byType.emplace(t->type, t);
    return true;
}

bool TypeRegistry::AddEnum(std::type_index type, std::string name,
                           std::vector<std::pair<std::string, int64_t>> values) {
    auto& r = R();
    // Only the C++ type must be unique; enum names are not in byName, so they cannot clash with
    // type names.
    if (r.enums.count(type)) FailRegistration(std::string("enum '") + name + "' is registered twice");
    r.enums.emplace(type, EnumInfo{std::move(name), std::move(values)});
    return true;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = R();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

// typeid gives the dynamic type and the match is exact: an unregistered subclass of a registered
// type yields null, not its base's entry.
const TypeInfo* TypeRegistry::FindFor(const Object& object) { return Find(typeid(object)); }

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& t : R().types) out.push_back(&t);
    return out;
}

std::unique_ptr<Component> TypeRegistry::CreateComponent(std::string_view name) {
    const TypeInfo* info = Find(name);
    return info ? CreateComponent(*info) : nullptr;
}

std::unique_ptr<Component> TypeRegistry::CreateComponent(const TypeInfo& info) {
    // Component and Transform are registered without a factory, so asking for them by name also
    // gives null.
    if (info.kind != TypeKind::Component || !info.createComponent) return nullptr;
    auto c = info.createComponent();
    c->set_typeName(info.name);
    return c;
}

// Own fields come first, then the bases depth first, so a type's field hides a base's field of the
// same name. The returned target is already converted to the type that registered the field, which
// its reader and writer require.
TypeRegistry::BoundField TypeRegistry::FindField(const TypeInfo& info, void* object, std::string_view name) {
    for (auto& f : info.fields)
        if (f.name == name) return {&f, object};
    for (auto& b : info.bases)
        if (const TypeInfo* base = Find(b.type))
            if (auto found = FindField(*base, b.upcast(object), name)) return found;
    return {};
}

void TypeRegistry::ForEachField(const TypeInfo& info, void* object,
                                const std::function<void(const FieldInfo&, void*)>& fn) {
    // A component type always lists Component as a base. If it also lists another registered
    // component type, Component's fields are visited twice, so `fn` must tolerate repeats.
    for (auto& b : info.bases)
        if (const TypeInfo* base = Find(b.type)) ForEachField(*base, b.upcast(object), fn);
    for (auto& f : info.fields) fn(f, object);
}

TypeRegistry::BoundMethod TypeRegistry::FindMethod(const TypeInfo& info, void* object,
                                                   std::string_view name) {
    // Same order as FindField: own operations, then bases. Only the name is compared, not the
    // number of arguments.
    for (auto& m : info.methods)
        if (m.name == name) return {&m, object};
    for (auto& b : info.bases)
        if (const TypeInfo* base = Find(b.type))
            if (auto found = FindMethod(*base, object ? b.upcast(object) : nullptr, name)) return found;
    return {};
}

const MethodInfo* TypeRegistry::FindMethod(const TypeInfo& info, std::string_view name) {
    for (auto& m : info.methods)
        if (m.name == name) return &m;
    for (auto& b : info.bases)
        if (const TypeInfo* base = Find(b.type))
            if (auto* m = FindMethod(*base, name)) return m;
    return nullptr;
}

void TypeRegistry::ReadFields(const TypeInfo& info, void* object, const nlohmann::json& fields,
                              ReadContext& ctx) {
    if (!fields.is_object())
        ctx.Fail(std::string("expected an object of fields, got ") + JsonKindName(fields));
    // nlohmann's default object iterates in key order, not file order, so "delay" is applied
    // before "interval" however the content lists them. When one field fails, those before it have
    // already been set.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        ReadField(info, object, it.key(), it.value(), ctx);
}

void TypeRegistry::ReadField(const TypeInfo& info, void* object, std::string_view key,
                             const nlohmann::json& value, ReadContext& ctx) {
    // Opened before the lookup, so that an unknown name and an error inside the field's reader are
    // both raised with this key in the context.
    ReadContext::Scope s(ctx, key);
    auto bound = FindField(info, object, key);
    if (!bound) ctx.Fail(std::string("unknown field '") + std::string(key) + "' of " + info.name);
    bound.field->read(bound.target, value, ctx);
}

namespace {

void CheckWith(const TypeInfo& info, void* object, std::vector<std::string>& problems) {
    // Base checks run first, each on a pointer converted to the base that registered it.
    for (auto& b : info.bases)
        if (const TypeInfo* base = TypeRegistry::Find(b.type)) CheckWith(*base, b.upcast(object), problems);
    if (info.check) info.check(object, problems);
}

}  // namespace

std::vector<std::string> TypeRegistry::Check(Object& object) {
    std::vector<std::string> problems;
    const TypeInfo* info = FindFor(object);
    // An unregistered type gives an empty list, the same as an object with no problems.
    if (!info) return problems;
    if (void* typed = AsType(*info, object)) CheckWith(*info, typed, problems);
    return problems;
}

nlohmann::json TypeRegistry::WriteFields(const TypeInfo& info, const void* object, WriteContext& ctx) {
    nlohmann::json out = nlohmann::json::object();
    // The cast only satisfies ForEachField's signature; the writers take the object as const. As
    // bases come first, a type's own field replaces a base's value under the same key, in line
    // with FindField.
    ForEachField(info, const_cast<void*>(object),
                 [&](const FieldInfo& f, void* target) { out[f.name] = f.write(target, ctx); });
    return out;
}

void TypeRegistry::SetField(Object& object, std::string_view name, const nlohmann::json& value,
                            ReadContext& ctx) {
    const TypeInfo* info = FindFor(object);
    if (!info) ctx.Fail(TypeDisplayName(typeid(object)) + " is not a registered type");
    // The field functions cast from void*, so they need the address of the registered type; under
    // multiple inheritance the Object part may lie elsewhere.
    void* self = AsType(*info, object);
    ReadContext::Scope s(ctx, name);
    auto bound = FindField(*info, self, name);
    if (!bound) ctx.Fail(std::string("unknown field '") + std::string(name) + "' of " + info->name);
    bound.field->read(bound.target, value, ctx);
}

nlohmann::json TypeRegistry::GetField(const Object& object, std::string_view name, WriteContext& ctx) {
    const TypeInfo* info = FindFor(object);
    // An unregistered type and an unknown field both give JSON null, with nothing logged.
    if (!info) return nullptr;
    void* self = AsType(*info, const_cast<Object&>(object));
    auto bound = FindField(*info, self, name);
    if (!bound) return nullptr;
    return bound.field->write(bound.target, ctx);
}

bool TypeRegistry::Invoke(Object& target, std::string_view name, std::span<const MethodArg> args) {
    const TypeInfo* info = FindFor(target);
    BoundMethod bound;
    if (info) bound = FindMethod(*info, AsType(*info, target), name);
    std::string typeName = info ? info->name : TypeDisplayName(typeid(target));
    if (!bound) {
        // A scene object hands the call to the first of its components that has the operation.
        if (auto* so = dynamic_cast<SceneObject*>(&target)) {
            // The first match by name wins, even if its arguments turn out not to fit; later
            // components are not tried. "set_enabled", which every registered component inherits,
            // thus reaches the first registered component in the list.
            for (auto& c : so->components()) {
                const TypeInfo* ci = FindFor(*c);
                if (!ci) continue;
                if (auto m = FindMethod(*ci, AsType(*ci, *c), name)) {
                    bound = m;
                    // Messages then name the component's type rather than SceneObject.
                    typeName = ci->name;
                    break;
                }
            }
        }
    }
    if (!bound) {
        Log::Error(std::string("No operation '") + std::string(name) + std::string("' on ") + typeName +
                   " '" + NameOf(target) + "'");
        return false;
    }
    try {
        bound.method->invoke(bound.target, args);
        // Whatever the operation returns is dropped; true means only that it finished without
        // throwing.
        return true;
    } catch (const std::invalid_argument& e) {
        // Must precede the std::exception handler, its base class. Calling set_tag on a scene
        // object with two arguments logs "Cannot invoke SceneObject.set_tag" and "expects 1
        // argument(s), got 2".
        Log::Error(std::string("Cannot invoke ") + typeName + std::string(".") + std::string(name) + " on '" +
                   NameOf(target) + "': " + e.what());
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + typeName + std::string(".") + std::string(name) + " on '" +
                   NameOf(target) + "': " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + typeName + std::string(".") + std::string(name) + " on '" +
                   NameOf(target) + "': unknown exception");
    }
    // Reached after an exception; whatever the operation changed before throwing stays changed.
    return false;
}

std::string TypeDisplayName(std::type_index type) {
    if (const TypeInfo* t = TypeRegistry::Find(type)) return t->name;
    auto& enums = R().enums;
    if (auto it = enums.find(type); it != enums.end()) return it->second.name;
    // A loader registered for plain Object is skipped, as its name would say nothing specific
    // about the type.
    for (const AssetLoader* l : AssetLoaderRegistry::All())
        if (l->type == type && l->type != typeid(Object)) return l->typeName;
    int status = 0;
    // The demangler returns a malloc'd buffer that the caller must free, or null on failure, when
    // the raw name is used instead.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Template names stay whole, because cutting at the last "::" would turn
    // "demo::Box<demo::Item>" into "Item>".
    if (name.find('<') == std::string::npos) return TypeRegistry::ShortName(name);
    return name;
}

bool EnumValueOf(std::type_index type, const std::string& name, int64_t& value) {
    auto& enums = R().enums;
    auto it = enums.find(type);
    // On failure `value` is left untouched. Names must match exactly, including case.
    if (it == enums.end()) return false;
    for (auto& [n, v] : it->second.values)
        if (n == name) {
            value = v;
            return true;
        }
    return false;
}

const std::string* EnumNameOf(std::type_index type, int64_t value) {
    auto& enums = R().enums;
    auto it = enums.find(type);
    if (it == enums.end()) return nullptr;
    for (auto& [n, v] : it->second.values)
        if (v == value) return &n;
    return nullptr;
}

std::string EnumNamesOf(std::type_index type) {
    auto& enums = R().enums;
    auto it = enums.find(type);
    if (it == enums.end()) return "not registered";
    std::string s;
    // Gives a list such as "Linear, OutBack", in registration order.
    for (auto& [n, v] : it->second.values) s += (s.empty() ? "" : ", ") + n;
    return s;
}

void ReadRecord(const nlohmann::json& value, void* record, std::type_index type, ReadContext& ctx) {
    const TypeInfo* info = TypeRegistry::Find(type);
    // Reading an unregistered record fails, whereas WriteRecord gives JSON null for one.
    if (!info) ctx.Fail(TypeDisplayName(type) + " is not a registered record");
    TypeRegistry::ReadFields(*info, record, value, ctx);
}

nlohmann::json WriteRecord(const void* record, std::type_index type, WriteContext& ctx) {
    const TypeInfo* info = TypeRegistry::Find(type);
    if (!info) return nullptr;
    return TypeRegistry::WriteFields(*info, record, ctx);
}

std::string MethodArgKind(const MethodArg& arg) {
    // The numbers are positions in the MethodArg variant, so reordering its alternatives means
    // changing these cases too.
    switch (arg.index()) {
        case 0:
            return "nothing";
        case 1:
            return "a boolean";
        case 2:
            return "an integer";
        case 3:
            return "a number";
        case 4:
            return "a string";
        default:
            return "an object";
    }
}

namespace detail {
void ThrowArgMismatch(const char* expected, const MethodArg& got) {
    // Uses the exception type that Invoke reports as a call that does not fit, not as a failure
    // inside the operation.
    throw std::invalid_argument(std::string("expected ") + expected + ", got " + MethodArgKind(got));
}
}  // namespace detail

// The engine's own types, so content can reference them and events can call them.
ARBOOK_REGISTER_RECORD(SceneObject, [](auto& t) {
    t.Method("SetActive", &SceneObject::SetActive);
    // An adapter's first parameter is the object and is not counted, so this operation takes one
    // argument.
    t.Method("set_tag", [](SceneObject& o, std::string tag) { o.set_tag(std::move(tag)); });
});
ARBOOK_REGISTER_COMPONENT(Component, [](auto& t) {
    // Goes through the accessors, so content setting "enabled" runs set_enabled rather than
    // writing a member directly.
    t.Property("enabled", &Component::enabled, &Component::set_enabled);
    t.Method("set_enabled", &Component::set_enabled);
});
ARBOOK_REGISTER_COMPONENT(Transform, [](auto& t) {
    // Each read fetches the current value, decodes the JSON over it and hands the result to the
    // setter.
    t.Property("localPosition", &Transform::localPosition, &Transform::set_localPosition);
    t.Property("localRotation", &Transform::localRotation, &Transform::set_localRotation);
    t.Property("localScale", &Transform::localScale, &Transform::set_localScale);
});

}  // namespace arbook
