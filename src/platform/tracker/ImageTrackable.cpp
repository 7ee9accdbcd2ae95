/*
 * Moves the object to its target's pose on success and keeps it registered with
 * ImageTrackerService from then until it is lost or destroyed.
 */
#include "platform/tracker/ImageTrackable.h"

#include "platform/core/Transform.h"
#include "platform/tracker/ImageTrackerService.h"

namespace arbook {

void ImageTrackable::FollowPose(const Mat4& pose) {
    transform()->set_position(Vec3(pose[3]));
    transform()->set_rotation(glm::normalize(glm::quat_cast(glm::mat3(pose))));
}

void ImageTrackable::TrackSuccess(const std::string& /*id*/, const std::string& /*name*/, const Mat4& pose) {
    FollowPose(pose);
    // Registers on the first success only, so repeated ones do not add a second entry.
    if (!following_) ImageTrackerService::Get().StartFollowing(this);
    following_ = true;
}

void ImageTrackable::TrackFail() {
    if (following_) ImageTrackerService::Get().StopFollowing(this);
    following_ = false;
}

void ImageTrackable::OnDestroy() {
    if (following_) ImageTrackerService::Get().StopFollowing(this);
    following_ = false;
}

}  // namespace arbook
