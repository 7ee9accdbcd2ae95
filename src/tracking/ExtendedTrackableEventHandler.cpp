/*
 * Passes the tracker's results on as events: ImageTargetManager calls TrackSuccess and TrackFail,
 * and the subscribed ExperienceControl reacts. In both, the base class handles the call before the
 * event is raised, so subscribers run after the trackable has dealt with the change. The
 * registration also exposes the storage type to content as text.
 */
#include "tracking/ExtendedTrackableEventHandler.h"

#include "platform/content/TypeRegistry.h"
#include "platform/render/MeshRenderer.h"

namespace arbook {

namespace {
const char* StorageTypeName(StorageType t) { return t == StorageType::Absolute ? "Absolute" : "Packaged"; }
}  // namespace

// The tracker's own trackable is not registered, so its authored fields are listed here.
ARBOOK_REGISTER_COMPONENT(ExtendedTrackableEventHandler, [](auto& t) {
    t.Field("targetName", &ImageTrackable::targetName);
    t.Field("dataFileName", &ImageTrackable::dataFileName);
    t.Property(
        "storageType", [](const ImageTrackable& c) { return std::string(StorageTypeName(c.storageType)); },
        [](ImageTrackable& c, const std::string& v) {
            // Checked here because the assignment below would quietly turn any misspelt value into
            // Packaged.
            if (v != "Packaged" && v != "Absolute")
                throw std::invalid_argument("storageType is Packaged or Absolute, not '" + v + "'");
            c.storageType = v == "Absolute" ? StorageType::Absolute : StorageType::Packaged;
        });
    t.Method("TrackFail", &ExtendedTrackableEventHandler::TrackFail);
});

void ExtendedTrackableEventHandler::Start() {
    // Only the renderer is disabled; the object stays active, which RegisterTrackables requires
    // before it adds a trackable.
    if (auto* preview = GetComponent<MeshRenderer>()) preview->set_enabled(false);
}

void ExtendedTrackableEventHandler::TrackFail() {
    ImageTrackable::TrackFail();
    TrackingLost.Raise();
}

void ExtendedTrackableEventHandler::TrackSuccess(const std::string& id, const std::string& name,
                                                 const Mat4& pose) {
    ImageTrackable::TrackSuccess(id, name, pose);
    TrackingFound.Raise();
}

}  // namespace arbook
