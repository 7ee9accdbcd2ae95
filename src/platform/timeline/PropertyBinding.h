#pragma once
// One animated float of a scene object, named as content names it:
//   "localPosition.x", "position.y", "localEulerAngles.z", "localScale.y", "active",
//   or a registered component field: "Light.intensity", "Image.color.a", "Rig.offset.y".
// Bound once to an object; writes go through the reflection registry for component fields.

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace arbook {

struct FieldInfo;

class PropertyBinding {
public:
    // Whether `property` is well formed (a transform channel, "active", or Type.field[.c] of a
    // registered component type); `problem` says why not.
    static bool IsValidName(std::string_view property, std::string& problem);

    // False, with `problem`, when the object lacks the property.
    bool Bind(SceneObject* object, const std::string& property, std::string& problem);
    bool bound() const;
    float Get() const;
    void Set(float value);
    const SceneObject* object() const { return object_.get(); }
    const std::string& property() const { return property_; }

private:
    enum class Kind { None, LocalPosition, Position, LocalEuler, LocalScale, Active, Field };
    Kind kind_ = Kind::None;
    int index_ = -1;  // component of a vector value, -1 for a scalar
    std::string property_;
    Ref<SceneObject> object_;
    Ref<Component> component_;
    const FieldInfo* field_ = nullptr;
    void* fieldTarget_ = nullptr;  // the component as the type that registered the field
};

}  // namespace arbook
