/*
 * Reads and writes one float on a scene object, found by a dotted name. Parse splits the name into
 * a head, a field and a component index; Bind turns that into a Kind plus, for component fields,
 * the reflected field and the address it lives at. Get and Set then switch on the Kind: transform
 * channels use the Transform's accessors, while component fields make a round trip through JSON
 * using the two small contexts below. Both do nothing useful until Bind has succeeded, Get
 * returning 0 and Set leaving the object alone.
 */
#include "platform/timeline/PropertyBinding.h"

#include <nlohmann/json.hpp>

#include "platform/content/ReadContext.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/WriteContext.h"
#include "platform/core/Transform.h"

namespace arbook {

namespace {

// Animated values are plain numbers: no references to resolve.
class ValueReadContext : public ReadContext {
public:
    ValueReadContext() : ReadContext("animation") {}
    Object* ResolveObject(const nlohmann::json&) override { Fail("animated fields cannot be references"); }
    std::shared_ptr<Object> ResolveAsset(const nlohmann::json&, std::type_index, const std::string&) override {
        Fail("animated fields cannot be assets");
    }
};

// References and assets become JSON null here, which is neither a number nor a boolean.
class ValueWriteContext : public WriteContext {
public:
    nlohmann::json WriteObject(const Object*) override { return nullptr; }
    nlohmann::json WriteAsset(const std::shared_ptr<Object>&) override { return nullptr; }
};

int ComponentIndex(std::string_view c) {
    if (c == "x" || c == "r") return 0;
    if (c == "y" || c == "g") return 1;
    if (c == "z" || c == "b") return 2;
    if (c == "w" || c == "a") return 3;
    // Differs from -1, which marks a scalar; callers test for below 0.
    return -2;
}

struct Parsed {
    std::string head;   // "localPosition", "active" or a type name
    std::string field;  // for component fields
    int index = -1;
};

// "Image.color.a" gives head "Image", field "color" and index 3; "localPosition.y" gives just a
// head and index 1. When there is no dot, find returns npos and substr takes the whole name.
bool Parse(std::string_view p, Parsed& out, std::string& problem) {
    auto dot = p.find('.');
    out.head = std::string(p.substr(0, dot));
    if (out.head == "active") {
        if (dot != std::string_view::npos) {
            problem = "\"active\" has no components";
            return false;
        }
        return true;
    }
    if (dot == std::string_view::npos) {
        problem = "expected a channel such as localPosition.x or Type.field, got \"" + std::string(p) + "\"";
        return false;
    }
    std::string_view rest = p.substr(dot + 1);
    const bool transform = out.head == "localPosition" || out.head == "position" || out.head == "localEulerAngles" ||
                           out.head == "localScale";
    if (transform) {
        out.index = ComponentIndex(rest);
        // ComponentIndex also accepts w and a as 3, which a three-part transform vector doesn't
        // have.
        if (out.index < 0 || out.index > 2) {
            problem = "\"" + out.head + "\" is animated per component: .x, .y or .z";
            return false;
        }
        return true;
    }
    auto dot2 = rest.find('.');
    // Without a second dot this takes all the rest, and the index stays -1 for a scalar field.
    out.field = std::string(rest.substr(0, dot2));
    if (dot2 != std::string_view::npos) {
        out.index = ComponentIndex(rest.substr(dot2 + 1));
        if (out.index < 0) {
            problem = "unknown component \"" + std::string(rest.substr(dot2 + 1)) + "\" (x, y, z, w or r, g, b, a)";
            return false;
        }
    }
    // The type must be registered, but the field name isn't checked here; Bind looks it up on an
    // actual component.
    const TypeInfo* info = TypeRegistry::Find(out.head);
    if (!info || info->kind != TypeKind::Component) {
        problem = "no component type \"" + out.head + "\"";
        return false;
    }
    return true;
}

}  // namespace

bool PropertyBinding::IsValidName(std::string_view property, std::string& problem) {
    Parsed p;
    return Parse(property, p, problem);
}

bool PropertyBinding::Bind(SceneObject* object, const std::string& property, std::string& problem) {
    // Reset first, so a failed Bind leaves bound() false even if an earlier one had succeeded.
    kind_ = Kind::None;
    property_ = property;
    object_ = object;
    Parsed p;
    if (!object || !Parse(property, p, problem)) return false;
    index_ = p.index;
    if (p.head == "active") kind_ = Kind::Active;
    else if (p.head == "localPosition") kind_ = Kind::LocalPosition;
    else if (p.head == "position") kind_ = Kind::Position;
    else if (p.head == "localEulerAngles") kind_ = Kind::LocalEuler;
    else if (p.head == "localScale") kind_ = Kind::LocalScale;
    if (kind_ != Kind::None) return true;
    // Not null here: Parse has already found a component type under this same head.
    const TypeInfo* info = TypeRegistry::Find(p.head);
    for (auto& c : object->components()) {
        void* as = TypeRegistry::AsType(*info, *c);
        if (!as) continue;
        auto bound = TypeRegistry::FindField(*info, as, p.field);
        // The first component of the type decides. If the field isn't found on it, the binding
        // fails without trying later components.
        if (!bound) {
            problem = p.head + " has no field \"" + p.field + "\"";
            return false;
        }
        component_ = c.get();
        field_ = bound.field;
        fieldTarget_ = bound.target;
        kind_ = Kind::Field;
        return true;
    }
    problem = "'" + object->name() + "' has no " + p.head;
    return false;
}

bool PropertyBinding::bound() const {
    if (kind_ == Kind::None || !object_) return false;
    // A component field also needs its component to be there still, because fieldTarget_ is a raw
    // pointer that can't tell.
    return kind_ != Kind::Field || static_cast<bool>(component_);
}

float PropertyBinding::Get() const {
    if (!bound()) return 0;
    Transform* t = object_->transform();
    switch (kind_) {
        case Kind::LocalPosition: return t->localPosition()[index_];
        case Kind::Position: return t->position()[index_];
        case Kind::LocalEuler: return t->localEulerAngles()[index_];
        case Kind::LocalScale: return t->localScale()[index_];
        case Kind::Active: return object_->activeSelf() ? 1.0f : 0.0f;
        case Kind::Field: {
            ValueWriteContext ctx;
            nlohmann::json v = field_->write(fieldTarget_, ctx);
            // Picks one element of a vector field: from [0.2, 0.4, 0.6, 1], index 3 gives 1. A
            // value that is no array, or too short, becomes null and reads as 0.
            if (index_ >= 0) v = v.is_array() && v.size() > static_cast<size_t>(index_) ? v[index_] : nlohmann::json();
            return v.is_number() ? v.get<float>() : (v.is_boolean() ? (v.get<bool>() ? 1.0f : 0.0f) : 0.0f);
        }
        case Kind::None: break;
    }
    return 0;
}

void PropertyBinding::Set(float value) {
    if (!bound()) return;
    Transform* t = object_->transform();
    // The accessors take whole vectors, so one part is replaced and the others are written back:
    // (1, 2, 3) with index 1 and value 5 becomes (1, 5, 3).
    auto setIn = [&](Vec3 v) {
        v[index_] = value;
        return v;
    };
    switch (kind_) {
        case Kind::LocalPosition: t->set_localPosition(setIn(t->localPosition())); break;
        case Kind::Position: t->set_position(setIn(t->position())); break;
        case Kind::LocalEuler: t->set_localEulerAngles(setIn(t->localEulerAngles())); break;
        case Kind::LocalScale: t->set_localScale(setIn(t->localScale())); break;
        // A blended value switches above one half; exactly 0.5 counts as inactive.
        case Kind::Active: object_->SetActive(value > 0.5f); break;
        case Kind::Field: {
            ValueWriteContext wctx;
            ValueReadContext rctx;
            nlohmann::json v;
            if (index_ >= 0) {
                // The whole array is written out, changed in one place and read back, which keeps
                // the other components. If the index doesn't fit, the field is left untouched.
                v = field_->write(fieldTarget_, wctx);
                if (!v.is_array() || v.size() <= static_cast<size_t>(index_)) return;
                v[index_] = value;
            } else {
                // The JSON kind of the present value picks the conversion, so the field reads back
                // the kind it writes. A boolean turns true above 0.5, and an integer is rounded:
                // 2.5 becomes 3 and -2.5 becomes -3.
                nlohmann::json current = field_->write(fieldTarget_, wctx);
                if (current.is_boolean())
                    v = value > 0.5f;
                else if (current.is_number_integer())
                    v = static_cast<int64_t>(std::lround(value));
                else
                    v = value;
            }
            field_->read(fieldTarget_, v, rctx);
            break;
        }
        case Kind::None: break;
    }
}

}  // namespace arbook
