/*
 * Drives image tracking for the scene, from page numbering and tracker setup to telling trackables
 * that they were found or lost. Awake numbers the pages; Start registers the trackables by target
 * name, loads their data and starts the camera. Update then compares the tracked target with
 * currentlyTargeted and calls TrackSuccess or TrackFail only when it changes. Those calls reach
 * ExperienceControl through the trackable's events, so page code runs inside Update.
 */
#include "tracking/ImageTargetManager.h"

#include <algorithm>
#include <cctype>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/device/Permissions.h"
#include "platform/tracker/PackagedFiles.h"
#include "tracking/ExperienceControl.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ImageTargetManager, [](auto& t) {
    t.Field("experiences", &ImageTargetManager::experiences);
    t.Method("AddTrackerData", &ImageTargetManager::AddTrackerData);
    t.Method("DisableAllTrackables", &ImageTargetManager::DisableAllTrackables);
    t.Method("SetNormalMode", &ImageTargetManager::SetNormalMode);
    t.Method("SetExtendedMode", &ImageTargetManager::SetExtendedMode);
    t.Method("SetMultiMode", &ImageTargetManager::SetMultiMode);
});

namespace {

constexpr int kTargetFrameRate = 60;

// An empty string counts as blank, since all_of is true for an empty range. The unsigned char
// parameter matters because isspace is undefined for negative char values.
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

}  // namespace

const TrackableMap::Entry* TrackableMap::FindEntry(const std::string& name) const {
    for (auto& e : entries_)
        if (e.first == name) return &e;
    return nullptr;
}

// Null means either that the name is not registered or that its trackable no longer exists.
ImageTrackable* TrackableMap::Find(const std::string& name) const {
    auto* e = FindEntry(name);
    return e ? e->second.get() : nullptr;
}

void ImageTargetManager::Awake() {
    if (!Instance) Instance = this;
    // The position in the list becomes the page number, which ExperienceControl::Partner uses as
    // an index. Empty slots still take up a number: in {A, empty, B}, B is page 2.
    for (size_t i = 0; i < experiences.size(); ++i)
        if (auto* e = experiences[i].get()) e->experienceNumber = static_cast<int>(i);
    RequestPermissions();
    cameraBackgroundBehaviour = FindObjectOfType<CameraBackground>();
    if (!cameraBackgroundBehaviour)
        Log::Error("ImageTargetManager: cannot find the CameraBackground component in the scene");
}

void ImageTargetManager::RequestPermissions() {
    // Nothing depends on the answers: tracking starts either way.
    auto answers = Permissions::RequestPermissions({Permissions::ExternalStorageWrite, Permissions::Camera});
    // The size is checked as well because all_of is true for an empty list, which would otherwise
    // read as every permission granted.
    bool all = answers.size() == 2 && std::all_of(answers.begin(), answers.end(), [](PermissionAnswer a) {
                   return a == PermissionAnswer::Granted;
               });
    Log::Info(all ? "We have all the permissions!" : "Some permission(s) are not granted...");
}

void ImageTargetManager::Start() {
    Screen::set_vSyncCount(0);
    Application::set_targetFrameRate(kTargetFrameRate);
    // Registration must come before AddTrackerData, which walks the map to learn which data files
    // to load.
    RegisterTrackables();
    tracker().Start(TrackerType::ImageTarget);
    AddTrackerData();
    StartCamera();
}

void ImageTargetManager::RegisterTrackables() {
    imageTrackablesMap.Clear();
    for (auto* t : FindObjectsOfType<ImageTrackable>()) {
        // Only a duplicate name gets its object switched off. A trackable that is inactive or has
        // a blank name is left out of the map but otherwise untouched.
        if (imageTrackablesMap.Contains(t->targetName)) {
            t->sceneObject()->SetActive(false);  // the first one registered under a name wins
        } else if (t->sceneObject()->activeInHierarchy() && !IsBlank(t->targetName)) {
            imageTrackablesMap.Add(t->targetName, t);
            Log::Info("Trackable add: " + t->targetName);
        }
    }
}

void ImageTargetManager::AddTrackerData() {
    for (auto& [name, ref] : imageTrackablesMap) {
        ImageTrackable* t = ref.get();
        // Skips trackables destroyed since registration and those that name no data file.
        if (!t || t->dataFileName.empty()) continue;
        // Packaged files are read in place on this host; a phone copies them out first.
        const std::string path = t->storageType == StorageType::Packaged
                                     ? PackagedFiles::PathOf(t->dataFileName)
                                     : t->dataFileName;
        tracker().AddTrackerData(path, false);
        tracker().LoadTrackerData();
    }
}

void ImageTargetManager::Update() {
    state = tracker().Update();
    // A frame without a state changes nothing: the current target is kept and no loss is reported.
    if (!state) return;
    if (auto* background = cameraBackgroundBehaviour.get()) background->UpdateBackground(*state);
    trackingResult = state->trackingResult();
    trackable = trackingResult.trackable();

    if (trackable.IsValid()) {
        ImageTrackable* current = currentlyTargeted.get();
        // The same target seen again is not reported again, so TrackSuccess gets the pose of the
        // first frame only.
        if (current && current->targetName == trackable.name()) return;
        // Remembering the ignored name keeps the warning below from being logged on every frame
        // while that target stays in view.
        if (!current && unregisteredTarget_ == trackable.name()) return;
        Log::Info("trackable = " + trackable.name());
        unregisteredTarget_.reset();
        // The old page is told of its loss before the new one is found. Both use the same overlays
        // and reticle, so in the other order the old page's TrackingLost would disconnect what the
        // new page had just connected. Going from A to B gives A.TrackFail, then B.TrackSuccess.
        if (current) current->TrackFail();
        currentlyTargeted = imageTrackablesMap.Find(trackable.name());
        if (ImageTrackable* next = currentlyTargeted.get()) {
            next->TrackSuccess(trackable.id(), trackable.name(), trackable.pose());
        } else {
            unregisteredTarget_ = trackable.name();
            Log::Warning("ImageTargetManager: no image trackable is registered for the tracked target '" +
                         trackable.name() + "'; it is ignored");
        }
        return;
    }
    // Nothing is tracked now, so an unregistered target that comes back is warned about again.
    unregisteredTarget_.reset();
    if (ImageTrackable* current = currentlyTargeted.get()) current->TrackFail();
    currentlyTargeted.reset();
}

// Resuming reverses the order of pausing: the tracker stops before the camera and starts after it,
// so it does not run without one.
void ImageTargetManager::OnApplicationPause(bool paused) {
    if (paused) {
        tracker().Stop();
        StopCamera();
    } else {
        StartCamera();
        tracker().Start(TrackerType::ImageTarget);
    }
}

void ImageTargetManager::OnDestroy() {
    // A second manager that is destroyed leaves the stored instance alone.
    if (Instance == this) Instance.reset();
    imageTrackablesMap.Clear();
    tracker().SetTrackingOption(TrackingOption::Normal);
    tracker().Stop();
    tracker().Destroy();
    StopCamera();
}

// Tells every registered trackable that it was lost, tracked or not, without deactivating any
// object. currentlyTargeted is kept, so a target still in view is not reported as found again
// until it disappears or another target replaces it.
void ImageTargetManager::DisableAllTrackables() {
    // Lost handlers run inside the loop and may change the scene; walk a copy.
    std::vector<Ref<ImageTrackable>> registered;
    for (auto& [name, ref] : imageTrackablesMap) registered.push_back(ref);
    for (auto& ref : registered)
        if (ImageTrackable* t = ref.get()) t->TrackFail();
}

void ImageTargetManager::SetNormalMode() { tracker().SetTrackingOption(TrackingOption::Normal); }
void ImageTargetManager::SetExtendedMode() { tracker().SetTrackingOption(TrackingOption::Extended); }
void ImageTargetManager::SetMultiMode() { tracker().SetTrackingOption(TrackingOption::Multi); }

}  // namespace arbook
