#pragma once
// Reaches the progress recorder (RecordProgress of the family module, built after this one) on an
// item's scene object through the type registry, by its registered name and operation names, so
// that this module needs nothing of it. Without such a component the call does nothing. The
// floating recorder (RecordProgressAssist) carries a step named on a page into the scene where it
// is completed; the family module points `triggerSave` at it.

#include <functional>

namespace arbook {

class Component;
class SceneObject;

class RecordProgressHook {
public:
    static constexpr const char* kTypeName = "RecordProgress";

    // The first component on `object` registered as RecordProgress, or null.
    static Component* Find(const SceneObject& object);
    // RecordProgress.RegisterStepCompletion() on `object`; false when it has none.
    static bool RegisterStepCompletion(const SceneObject& object);
    // RecordProgress.SetFloaterProgress() on `object`: names its step for a later TriggerSave.
    static bool SetFloaterProgress(const SceneObject& object);

    // RecordProgressAssist.instance.TriggerSave(): records the step named last, if any.
    static inline std::function<void()> triggerSave;
    static void TriggerSave() {
        if (triggerSave) triggerSave();
    }
};

}  // namespace arbook
