#pragma once
// One target as the tracker reports it in a frame: id, name and pose. A default-made trackable
// has no native handle and is invalid; results hand it out when nothing is tracked.

#include <array>
#include <cstdint>
#include <string>

#include "platform/core/Math.h"

namespace arbook {

class Trackable {
public:
    Trackable() = default;
    Trackable(uint64_t nativeHandle, std::string id, std::string name, const Mat4& pose)
        : nativeHandle_(nativeHandle), id_(std::move(id)), name_(std::move(name)), pose_(pose) {}

    bool IsValid() const { return nativeHandle_ != 0; }
    uint64_t nativeHandle() const { return nativeHandle_; }
    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    // The target's frame relative to the AR camera in the engine's convention (left-handed, Y up,
    // +Z forward): the page lies in its X-Z plane, +Y out of the printed side, +Z towards the
    // page's top edge; translation in scene units.
    const Mat4& pose() const { return pose_; }
    Vec3 position() const { return Vec3(pose_[3]); }
    Quaternion rotation() const;

    // The page's corners in the camera image (pixels: top-left, top-right, bottom-right,
    // bottom-left of the printed page), when the backend measured them.
    bool hasImageCorners() const { return hasCorners_; }
    const std::array<Vec2, 4>& imageCorners() const { return corners_; }
    void set_imageCorners(const std::array<Vec2, 4>& c) {
        corners_ = c;
        hasCorners_ = true;
    }

private:
    uint64_t nativeHandle_ = 0;
    std::string id_;
    std::string name_;
    Mat4 pose_{1.0f};
    std::array<Vec2, 4> corners_{};
    bool hasCorners_ = false;
};

// Pose matrix from a position and rotation in the engine's convention.
Mat4 PoseMatrix(const Vec3& position, const Quaternion& rotation);

}  // namespace arbook
