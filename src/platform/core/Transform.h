#pragma once
// Position, rotation and scale of a scene object, relative to its parent. The hierarchy itself
// (parent and ordered children) is owned by the scene objects; Transform gives the engine's view
// of it. World matrices are cached and go out of date with any change to this transform or one
// above it; transforms are main-thread objects (the cache is filled by const reads).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

enum class Space { Self, World };

class Transform final : public Component {
public:
    Transform* parent() const;
    // Keeps the world pose when `worldPositionStays`, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* Find(const std::string& path) const;  // "a/b/c" below this transform
    Transform* root() const;
    bool IsChildOf(const Transform* parent) const;  // true for itself too

    const Vec3& localPosition() const { return localPosition_; }
    void set_localPosition(const Vec3& p) {
        localPosition_ = p;
        Invalidate();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void set_localRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Invalidate();
    }
    const Vec3& localScale() const { return localScale_; }
    void set_localScale(const Vec3& s) {
        localScale_ = s;
        Invalidate();
    }
    Vec3 localEulerAngles() const;
    void set_localEulerAngles(const Vec3& e);

    Vec3 position() const;
    void set_position(const Vec3& p);
    Quaternion rotation() const;
    void set_rotation(const Quaternion& q);
    Vec3 eulerAngles() const;
    void set_eulerAngles(const Vec3& e);
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void set_forward(const Vec3& f);

    void Translate(const Vec3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vec3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vec3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float angle);
    void LookAt(const Vec3& worldPosition, const Vec3& worldUp = Vec3(0, 1, 0));
    void LookAt(const Transform& target, const Vec3& worldUp = Vec3(0, 1, 0));

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;  // rotation only
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;  // rotation and scale
    Vec3 InverseTransformVector(const Vec3& v) const;

    // A module that keeps something derived from world poses (physics keeps collider bounds)
    // watches the transforms it depends on: `onWatchedChange` is called when a watched transform's
    // world pose goes out of date, by a change to it or to one above it, and not again until its
    // world matrix has been read.
    void Watch() { ++watchers_; }
    void Unwatch() {
        if (watchers_ > 0) --watchers_;
    }
    static inline void (*onWatchedChange)(Transform&) = nullptr;

    // Internal: the hierarchy above this transform changed (scene objects call it when they move).
    void Invalidate() {
        // An out-of-date transform has out-of-date descendants only, so there is nothing to do.
        if (cached_) InvalidateTree();
    }

private:
    enum : uint8_t { kWorldCached = 1, kInverseCached = 2 };
    void InvalidateTree();
    const Mat4& World() const;

    Vec3 localPosition_{0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    mutable uint8_t cached_ = 0;
    uint16_t watchers_ = 0;
    mutable Mat4 world_{1};
    mutable Mat4 worldInverse_{1};
};

}  // namespace arbook
