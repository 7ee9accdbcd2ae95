#include "platform/tracker/ImageTrackable.h"

#include "platform/core/Transform.h"

namespace arbook {

void ImageTrackable::TrackSuccess(const std::string& /*id*/, const std::string& /*name*/, const Mat4& pose) {
    transform()->set_position(Vec3(pose[3]));
    transform()->set_rotation(glm::normalize(glm::quat_cast(glm::mat3(pose))));
}

}  // namespace arbook
