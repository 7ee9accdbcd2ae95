/*
 * Derives world poses from local values by way of the parents, and turns world-space writes back
 * into local ones. Only the local position, rotation and scale are authoritative; the world matrix
 * and its inverse are built on first read and kept until a change here or above clears them.
 * Points go through these matrices, while rotation and lossyScale are multiplied up the chain on
 * each call. Hierarchy changes are handed to SceneObject::Reparent, which also invalidates the
 * moved subtree.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace arbook {

Transform* Transform::parent() const {
    auto* p = sceneObject()->parent();
    return p ? p->transform() : nullptr;
}

bool Transform::IsChildOf(const Transform* p) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == p) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent()) return;
    // IsChildOf is true for the transform itself, so this also rejects self-parenting. A cycle
    // would make the walks up the parents endless.
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Cannot parent " + sceneObject()->name() + " under its own descendant " +
                   newParent->sceneObject()->name());
        return;
    }
    // Read before the move, since afterwards these getters answer for the new parent.
    Vec3 pos = position();
    Quaternion rot = rotation();
    Vec3 scale = lossyScale();
    sceneObject()->Reparent(newParent ? newParent->sceneObject() : nullptr);
    if (worldPositionStays) {
        set_position(pos);
        set_rotation(rot);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 2 gives a local 3; a zero parent axis gives 0
        // instead of a division by zero.
        auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        set_localScale(Vec3(safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)));
    }
}

int Transform::childCount() const { return static_cast<int>(sceneObject()->children().size()); }

Transform* Transform::GetChild(int index) const {
    auto& ch = sceneObject()->children();
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[index]->transform();
}

int Transform::GetSiblingIndex() const {
    SceneObject* so = sceneObject();
    const auto& list = so->parent() ? so->parent()->children() : so->scene()->roots();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == so) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    SceneObject* so = sceneObject();
    int count = so->parent() ? static_cast<int>(so->parent()->children().size()) : so->scene()->rootCount();
    // With 3 siblings, an index of 9 becomes 2. The clamp needs a count of at least 1, which holds
    // while this object is in the list.
    index = std::clamp(index, 0, count - 1);
    if (index == GetSiblingIndex()) return;
    so->Reparent(so->parent(), index);
}

// The number only has to exceed any real sibling count; SetSiblingIndex clamps it to the last
// place.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(const std::string& path) const {
    const Transform* t = this;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        // Skipping empty parts makes "/a//b" the same as "a/b", and an empty path return this
        // transform.
        if (part.empty()) continue;
        Transform* next = nullptr;
        for (auto& ch : t->sceneObject()->children())
            if (ch->name() == part) {
                // The first sibling with the name wins and there is no backtracking: if it lacks
                // the next part, the search fails even when a later namesake has it.
                next = ch->transform();
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent()) t = t->parent();
    return const_cast<Transform*>(t);
}

// Worked out from the quaternion, so the angles may differ from those set while meaning the same
// rotation.
Vec3 Transform::localEulerAngles() const { return Quat::ToEuler(localRotation_); }
void Transform::set_localEulerAngles(const Vec3& e) {
    localRotation_ = Quat::Euler(e);
    Invalidate();
}

void Transform::InvalidateTree() {
    // Cleared before the callback, so a watcher that reads the world matrix there gets a new one.
    cached_ = 0;
    if (watchers_ && onWatchedChange) onWatchedChange(*this);
    for (auto& child : sceneObject()->children()) child->transform()->Invalidate();
}

const Mat4& Transform::World() const {
    if (!(cached_ & kWorldCached)) {
        const Mat4 local = TRS(localPosition_, localRotation_, localScale_);
        const Transform* p = parent();
        // Reading the parent's matrix fills the caches above as well. Invalidate relies on this: a
        // cached transform has cached ancestors, so it can stop at one that is out of date.
        world_ = p ? p->World() * local : local;
        cached_ = kWorldCached;
    }
    return world_;
}

Mat4 Transform::localToWorldMatrix() const { return World(); }

Mat4 Transform::worldToLocalMatrix() const {
    if (!(cached_ & kInverseCached)) {
        // World() may overwrite cached_, so the inverse bit is added only after this call.
        worldInverse_ = glm::inverse(World());
        cached_ |= kInverseCached;
    }
    return worldInverse_;
}

// Uses the parent's matrix only, so reading a position does not fill this transform's own cache or
// rearm its watch callback.
Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::set_position(const Vec3& pos) {
    Transform* p = parent();
    // Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local x = 2.
    set_localPosition(p ? p->InverseTransformPoint(pos) : pos);
}

Quaternion Transform::rotation() const {
    Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}

void Transform::set_rotation(const Quaternion& q) {
    Transform* p = parent();
    // Solves parent rotation * local = q for the local rotation.
    set_localRotation(p ? glm::inverse(p->rotation()) * q : q);
}

Vec3 Transform::eulerAngles() const { return Quat::ToEuler(rotation()); }
void Transform::set_eulerAngles(const Vec3& e) { set_rotation(Quat::Euler(e)); }

// Multiplies axis by axis and ignores rotation, so it is approximate for a rotated child of an
// unevenly scaled parent.
Vec3 Transform::lossyScale() const {
    Transform* p = parent();
    return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::set_forward(const Vec3& f) { set_rotation(Quat::LookRotation(f, Vec3(0, 1, 0))); }

void Transform::Translate(const Vec3& delta, Space relativeTo) {
    // TransformDirection leaves scale out, so a Self move covers the length of delta in world
    // units.
    set_position(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vec3& eulers, Space relativeTo) {
    Quaternion q = Quat::Euler(eulers);
    // Multiplying on the right turns about the transform's own axes; on the left, as below, about
    // the world's.
    if (relativeTo == Space::Self)
        set_localRotation(localRotation_ * q);
    else
        set_rotation(q * rotation());
}

void Transform::Rotate(const Vec3& axis, float angle, Space relativeTo) {
    Quaternion q = Quat::AngleAxis(angle, axis);
    if (relativeTo == Space::Self)
        set_localRotation(localRotation_ * q);
    else
        set_rotation(q * rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float angle) {
    Quaternion q = Quat::AngleAxis(angle, axis);
    // Turns the offset from the point, then the object by the same rotation, so it keeps its
    // orientation relative to the point.
    set_position(point + q * (position() - point));
    set_rotation(q * rotation());
}

void Transform::LookAt(const Vec3& worldPosition, const Vec3& worldUp) {
    Vec3 dir = worldPosition - position();
    // Compares the squared distance: within about 1e-6 units there is no usable direction, and the
    // rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    set_rotation(Quat::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vec3& worldUp) { LookAt(target.position(), worldUp); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
    return Vec3(worldToLocalMatrix() * Vec4(p, 1.0f));
}
Vec3 Transform::TransformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
// A w of 0 drops the translation that a w of 1 applies to points.
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.0f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
    return Vec3(worldToLocalMatrix() * Vec4(v, 0.0f));
}

}  // namespace arbook
