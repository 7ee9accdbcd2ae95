#pragma once
// The per-target component of the tracker: which target it stands for, where that target's
// tracker data lives, and the two notifications the tracker driver calls.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

enum class StorageType {
    Packaged,  // a file packaged with the app (relative to the packaged-assets folder)
    Absolute,  // an absolute path
};

class ImageTrackable : public Component {
public:
    std::string targetName;
    std::string dataFileName;  // e.g. "Vuforia/Book.xml"
    StorageType storageType = StorageType::Packaged;

    // Moves this object to the position and rotation of `pose`; from then until TrackFail the
    // tracker keeps it on its target's pose every frame, as the phone SDKs do.
    virtual void TrackSuccess(const std::string& id, const std::string& name, const Mat4& pose);
    virtual void TrackFail();
    void OnDestroy() override;

    bool isFollowing() const { return following_; }
    void FollowPose(const Mat4& pose);

private:
    bool following_ = false;
};

}  // namespace arbook
