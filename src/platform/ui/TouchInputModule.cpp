/*
 * Turns the frame's touches and mouse wheel into UI pointer events. For each touch, Process()
 * refreshes that finger's pointer data with a raycast, handles press and release, and then either
 * moves and drags or drops the data. The pointer data carries the pressed object, the drag target
 * and the last position from one frame to the next. The wheel comes last and uses a pointer that
 * exists only during the call.
 */
#include "platform/ui/TouchInputModule.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TouchInputModule, [](auto& t) {
    t.template Base<PointerInputModule>();
    t.Field("forceModuleActive", &TouchInputModule::forceModuleActive);
});

// The base class can veto even forceModuleActive. Touches that are only ending or cancelled do not
// activate the module.
bool TouchInputModule::ShouldActivateModule() const {
    if (!BaseInputModule::ShouldActivateModule()) return false;
    if (forceModuleActive) return true;
    if (Input::mouseScrollDelta() != Vec2(0)) return true;
    for (auto& t : Input::touches())
        if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary)
            return true;
    return false;
}

PointerEventData& TouchInputModule::GetTouchPointerEventData(const Touch& touch, bool& pressed,
                                                             bool& released) {
    PointerEventData* data = nullptr;
    const bool created = GetPointerData(touch.fingerId, data, true);
    data->Reset();
    // A finger without data counts as pressed whatever its phase, so a touch first noticed while
    // already moving still gets its press.
    pressed = created || touch.phase == TouchPhase::Began;
    released = touch.phase == TouchPhase::Canceled || touch.phase == TouchPhase::Ended;
    if (created) data->position = touch.position;
    // Has to be read before the position is overwritten: from (100, 50) to (110, 50) gives (10,
    // 0).
    data->delta = pressed ? Vec2(0) : touch.position - data->position;
    data->position = touch.position;
    data->button = InputButton::Left;
    if (touch.phase == TouchPhase::Canceled) {
        // A cancelled touch gets no new raycast, so its release does not act on what lies under
        // the finger.
        data->pointerCurrentRaycast.Clear();
    } else if (EventSystem* es = eventSystem()) {
        es->RaycastAll(*data, raycastResultCache_);
        data->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
        raycastResultCache_.clear();
    }
    return *data;
}

// Both flags can be true in one call, when a touch begins and ends between two frames; the press
// block then runs first and the release block finishes it.
void TouchInputModule::ProcessTouchPress(PointerEventData& p, bool pressed, bool released) {
    SceneObject* over = p.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        p.eligibleForClick = true;
        p.delta = Vec2(0);
        p.dragging = false;
        p.useDragThreshold = true;
        p.pressPosition = p.position;
        p.pointerPressRaycast = p.pointerCurrentRaycast;
        // Comes before the pointer-down call, because a Selectable selects itself when pressed and
        // that selection has to be the last word.
        DeselectIfSelectionChanged(over, p);
        // A finger does not hover before it lands, so the enter events are sent with the press.
        if (p.pointerEnter.get() != over) HandlePointerExitAndEnter(p, over);

        SceneObject* newPressed =
            ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, p, ExecuteEvents::pointerDownHandler);
        SceneObject* newClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // An object that handles clicks but not pointer-down still becomes the pressed object,
        // otherwise the release could not match it.
        if (!newPressed) newPressed = newClick;
        const float now = Time::unscaledTime();
        if (newPressed && newPressed == p.lastPress()) {
            p.clickCount = now - p.clickTime < MultiClickSeconds ? p.clickCount + 1 : 1;
        } else {
            p.clickCount = 1;
        }
        p.set_pointerPress(newPressed);
        p.rawPointerPress = over;
        p.pointerClick = newClick;
        p.clickTime = now;
        p.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        // Runs after useDragThreshold was set to true above, so a handler such as Slider can
        // switch it off for this press.
        if (p.pointerDrag)
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(p.pointerDrag.get(), p,
                                                                    ExecuteEvents::initializePotentialDrag);
    }
    if (released) {
        // Goes to the object that was pressed, even if the finger has since left it.
        ExecuteEvents::Execute<IPointerUpHandler>(p.pointerPress(), p, ExecuteEvents::pointerUpHandler);
        SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        // A click needs the release to be over the same click handler as the press. If there is no
        // click, a drag in progress is offered as a drop to what is under the finger.
        if (p.pointerPress() && p.pointerPress() == clickHandler && p.eligibleForClick)
            ExecuteEvents::Execute<IPointerClickHandler>(p.pointerPress(), p,
                                                         ExecuteEvents::pointerClickHandler);
        else if (p.pointerDrag && p.dragging)
            ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, p, ExecuteEvents::dropHandler);
        // Cleared only now, since the click and drop decisions above read these fields.
        p.eligibleForClick = false;
        p.set_pointerPress(nullptr);
        p.rawPointerPress.reset();
        // End of drag follows the drop and still needs pointerDrag and dragging, which are reset
        // after it.
        if (p.pointerDrag && p.dragging)
            ExecuteEvents::Execute<IEndDragHandler>(p.pointerDrag.get(), p, ExecuteEvents::endDragHandler);
        p.dragging = false;
        p.pointerDrag.reset();
        // A lifted finger is over nothing: everything it was in gets pointer exit (the original
        // engine told only the nearest handler, leaving its parents entered).
        HandlePointerExitAndEnter(p, nullptr);
    }
}

void TouchInputModule::Process() {
    SendUpdateEventToSelectedObject();
    const auto touches = Input::touches();
    for (const Touch& t : touches) {
        bool pressed = false, released = false;
        PointerEventData& p = GetTouchPointerEventData(t, pressed, released);
        // Press handling comes before move and drag, which work with the targets it sets.
        ProcessTouchPress(p, pressed, released);
        if (!released) {
            ProcessMove(p);
            ProcessDrag(p);
        } else {
            // p refers to this data, so it is removed only after the release is done. The next
            // touch with the same finger id then starts fresh.
            RemovePointerData(t.fingerId);
        }
    }
    ProcessWheel();
}

void TouchInputModule::ProcessWheel() {
    const Vec2 notches = Input::TakeMouseScroll();
    if (notches == Vec2(0)) return;
    // The wheel turns what is under the mouse, as its own pointer beside the fingers.
    constexpr int kWheelPointer = -1;
    PointerEventData* data = nullptr;
    // Created here and removed at the end of the call, so no press or hover state builds up for
    // the wheel.
    GetPointerData(kWheelPointer, data, true);
    data->Reset();
    data->position = Input::mousePosition();
    data->scrollDelta = notches;
    if (EventSystem* es = eventSystem()) {
        es->RaycastAll(*data, raycastResultCache_);
        data->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
        raycastResultCache_.clear();
    }
    // Sent up the hierarchy from the object hit, so a wheel turned over a child reaches the parent
    // that scrolls.
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data->pointerCurrentRaycast.gameObject.get(), *data,
                                                    ExecuteEvents::scrollHandler);
    RemovePointerData(kWheelPointer);
}

}  // namespace arbook
