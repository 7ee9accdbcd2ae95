/*
 * Drives UI highlighting from one fixed screen point instead of a mouse or touch. On each Process
 * the ray is cast first, because the later steps read its result from the shared pointer data:
 * enter and exit events go out, the selection is updated or cleared, and the cursor follows
 * whether something was hit. The pointer data is created by the first cast and dropped on
 * deactivation.
 */
#include "gaze/VRGazeEventSystem.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "shell/DisplayModeHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRGazeEventSystem, [](auto& t) {
    t.template Base<PointerInputModule>();
    t.Field("vrModeOnly", &VRGazeEventSystem::vrModeOnly);
    t.Field("cursor", &VRGazeEventSystem::cursor);
    t.Field("clickTime", &VRGazeEventSystem::clickTime);
    t.Field("hotspot", &VRGazeEventSystem::hotspot);
});

bool VRGazeEventSystem::ShouldActivateModule() const {
    return BaseInputModule::ShouldActivateModule() && (!vrModeOnly || DisplayModeHooks::IsStereo());
}

bool VRGazeEventSystem::IsPointerOverGameObject(int) const {
    // The pointer id is ignored because there is a single gaze pointer; before the first cast the
    // answer is false.
    return pointerData_ && pointerData_->pointerEnter;
}

void VRGazeEventSystem::Process() {
    // The event system falls back to a module that declined when no other is there; a gaze
    // pointer meant for the headset stays out of a mono run even then.
    if (vrModeOnly && !DisplayModeHooks::IsStereo()) return;
    CastRayFromGaze();
    UpdateCurrentObject();
    PlaceCursor();
    HandlePendingClick();
}

void VRGazeEventSystem::CastRayFromGaze() {
    if (!pointerData_) pointerData_ = std::make_unique<PointerEventData>(eventSystem());
    PointerEventData& p = *pointerData_;
    p.Reset();
    // The default hotspot on a 1920 by 1080 screen gives the position (960, 540).
    p.position = Vec2(hotspot.x * float(Screen::width()), hotspot.y * float(Screen::height()));
    if (EventSystem* es = eventSystem()) es->RaycastAll(p, raycastResultCache_);
    p.pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
    raycastResultCache_.clear();
}

void VRGazeEventSystem::UpdateCurrentObject() {
    PointerEventData& p = *pointerData_;
    SceneObject* hit = p.pointerCurrentRaycast.gameObject.get();
    HandlePointerExitAndEnter(p, hit);
    EventSystem* es = eventSystem();
    if (!es) return;
    SceneObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(hit);
    // The selected object is kept updated only while the gaze stays on it. Looking elsewhere
    // clears the selection, and the newly hit object isn't selected in its place.
    if (handler == es->currentSelectedGameObject())
        ExecuteEvents::Execute<IUpdateSelectedHandler>(es->currentSelectedGameObject(), GetBaseEventData(),
                                                       ExecuteEvents::updateSelectedHandler);
    else
        es->SetSelectedGameObject(nullptr, &p);
}

void VRGazeEventSystem::PlaceCursor() {
    if (cursor) cursor->SetActive(static_cast<bool>(pointerData_->pointerCurrentRaycast.gameObject));
}

void VRGazeEventSystem::HandlePendingClick() {
    PointerEventData& p = *pointerData_;
    p.set_pointerPress(nullptr);
    p.rawPointerPress.reset();
    p.eligibleForClick = false;
    p.clickCount = 0;
}

void VRGazeEventSystem::DeactivateModule() {
    BaseInputModule::DeactivateModule();
    // Deactivation can come before any cast. Otherwise the exit events must be sent while the
    // pointer data still exists, or the hovered elements would stay highlighted.
    if (pointerData_) {
        HandlePendingClick();
        HandlePointerExitAndEnter(*pointerData_, nullptr);
        pointerData_.reset();
    }
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr, &GetBaseEventData());
    if (cursor) cursor->SetActive(false);
}

}  // namespace arbook
