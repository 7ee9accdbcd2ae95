#pragma once
// Turns one kind of input into UI events. The event system asks each module whether it should
// activate, updates all of them every frame, and lets the active one process input. A gaze
// pointer, a touch screen and a mouse are modules of this one interface.

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

namespace arbook {

class EventSystem;

class BaseInputModule : public Component {
public:
    // The event system on this object.
    EventSystem* eventSystem() const;

    virtual bool IsModuleSupported() const { return true; }
    // Enabled on an active object.
    virtual bool ShouldActivateModule() const;
    virtual void ActivateModule() {}
    virtual void DeactivateModule() {}
    // Every frame for every module, active or not.
    virtual void UpdateModule() {}
    // Every frame for the active module.
    virtual void Process() = 0;
    virtual bool IsPointerOverGameObject(int /*pointerId*/) const { return false; }

protected:
    // Pointer exit for what the pointer left and pointer enter for what it entered: from the old
    // target up to (not including) the nearest object the two share, then from the new target up
    // to that object. A null target exits everything the pointer was in.
    void HandlePointerExitAndEnter(PointerEventData& pointer, SceneObject* newEnterTarget);
    static RaycastResult FindFirstRaycast(const std::vector<RaycastResult>& results);
    // The nearest object that is `a` or an ancestor of it and `b` or an ancestor of it.
    static SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b);
    BaseEventData& GetBaseEventData();

    std::vector<RaycastResult> raycastResultCache_;

private:
    BaseEventData* baseEventData_ = nullptr;
    std::vector<std::unique_ptr<BaseEventData>> ownedData_;
};

}  // namespace arbook
