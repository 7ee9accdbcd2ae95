/*
 * Passes an item's configured step on, either straight to ParentData or to the live
 * RecordProgressAssist, which keeps it until a later scene triggers it. Both paths do nothing when
 * no parent is signed in.
 */
#include "family/RecordProgress.h"

#include "family/ParentData.h"
#include "family/RecordProgressAssist.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RecordProgress, [](auto& t) {
    t.Field("appName", &RecordProgress::appName);
    t.Field("expName", &RecordProgress::expName);
    t.Field("stepNum", &RecordProgress::stepNum);
    t.Method("RegisterStepCompletion", &RecordProgress::RegisterStepCompletion);
    t.Method("SetFloaterProgress", &RecordProgress::SetFloaterProgress);
});

void RecordProgress::RegisterStepCompletion() {
    if (!ParentData::parent) return;
    // appName is not passed, so it has no effect on which record is written.
    ParentData::UpdateExperimentProgress(expName, stepNum);
}

void RecordProgress::SetFloaterProgress() {
    if (!ParentData::parent) return;
    RecordProgressAssist* assist = RecordProgressAssist::instance.get();
    if (!assist) {
        Log::Warning("No RecordProgressAssist is live; step \"" + stepNum + "\" of \"" + expName +
                     "\" is not kept");
        return;
    }
    // The assist has one slot, so this replaces a step that is still waiting there.
    assist->SetupRecordProgress(appName, expName, stepNum);
}

}  // namespace arbook
