/*
 * Carries one named step from the item that sets it to the scene that completes it.
 * SetupRecordProgress copies the names into the floating recorder, and TriggerSave, called
 * directly or through the hook, has that recorder register them.
 */
#include "family/RecordProgressAssist.h"

#include "experiences/RecordProgressHook.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RecordProgressAssist, [](auto& t) {
    t.Method("SetupRecordProgress", &RecordProgressAssist::SetupRecordProgress);
    t.Method("TriggerSave", &RecordProgressAssist::TriggerSave);
});

namespace {
// Scenes that complete a step named earlier (the video scenes) reach the live assist through it.
const bool kHooked = (
    RecordProgressHook::triggerSave =
        [] {
            // The assist is looked up at each call, so the hook can be installed before one exists
            // and does nothing while none is live.
            if (RecordProgressAssist* assist = RecordProgressAssist::instance.get()) assist->TriggerSave();
        },
    true);
}  // namespace

void RecordProgressAssist::Awake() {
    if (instance && instance.get() != this) {
        Destroy(sceneObject());
        return;
    }
    instance = this;
    floatingRecorder = GetComponent<RecordProgress>();
}

void RecordProgressAssist::SetupRecordProgress(const std::string& appName, const std::string& expName,
                                               const std::string& stepName) {
    if (!floatingRecorder) {
        Log::Warning("RecordProgressAssist has no RecordProgress on its object; step \"" + stepName +
                     "\" is not kept");
        return;
    }
    floatingRecorder->appName = appName;
    floatingRecorder->expName = expName;
    floatingRecorder->stepNum = stepName;
}

// The names stay in the recorder, so a second trigger sends the same step again; ParentData drops
// it while the loaded record already holds it.
void RecordProgressAssist::TriggerSave() {
    if (floatingRecorder) floatingRecorder->RegisterStepCompletion();
}

}  // namespace arbook
