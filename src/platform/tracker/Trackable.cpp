/*
 * Extracts a unit quaternion from a stored pose and builds pose matrices with unit scale.
 */
#include "platform/tracker/Trackable.h"

namespace arbook {

Quaternion Trackable::rotation() const { return glm::normalize(glm::quat_cast(glm::mat3(pose_))); }

Mat4 PoseMatrix(const Vec3& position, const Quaternion& rotation) {
    return TRS(position, rotation, Vec3(1.0f));
}

}  // namespace arbook
