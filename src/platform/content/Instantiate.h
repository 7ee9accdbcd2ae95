#pragma once
// Instantiation of templates and cloning of live hierarchies. The copy is built whole, fields
// set, before any of its hooks run; then it joins `parent` (or the active scene) and gets Awake
// and OnEnable there. References inside a cloned hierarchy point to the clones; references
// outside it are kept. Errors are logged and give null.

#include <memory>

#include "platform/core/Math.h"

namespace arbook {

class ObjectTemplate;
class SceneObject;
class Transform;

SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& objectTemplate, Transform* parent = nullptr);
SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& objectTemplate, const Vec3& position,
                         const Quaternion& rotation, Transform* parent = nullptr);
// The clone's root is named "<name> (Clone)", as the engine names them.
SceneObject* Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);

}  // namespace arbook
