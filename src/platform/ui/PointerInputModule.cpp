/*
 * Keeps one event record per pointer id and derives hover, drag and selection events from it. A
 * record's position, delta and current raycast must be up to date before ProcessMove and
 * ProcessDrag, which read them. ClearSelection, also run on deactivation, ends hovering, drops the
 * records and deselects.
 */
#include "platform/ui/PointerInputModule.h"

#include "platform/content/TypeRegistry.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PointerInputModule, [](auto& t) { t.template Base<BaseInputModule>(); });

// Returns true only when it creates a record; without one and with create false, data becomes
// null. The map owns the record, so the pointer lasts until RemovePointerData or ClearSelection.
bool PointerInputModule::GetPointerData(int id, PointerEventData*& data, bool create) {
    auto it = pointerData_.find(id);
    if (it != pointerData_.end()) {
        data = it->second.get();
        return false;
    }
    if (!create) {
        data = nullptr;
        return false;
    }
    auto d = std::make_unique<PointerEventData>(eventSystem());
    d->pointerId = id;
    // Taken before the move below, which empties d.
    data = d.get();
    pointerData_.emplace(id, std::move(d));
    return true;
}

void PointerInputModule::RemovePointerData(int id) { pointerData_.erase(id); }

bool PointerInputModule::IsPointerOverGameObject(int pointerId) const {
    // A negative id, including the default -1, asks about all pointers instead of being looked up.
    if (pointerId < 0) {
        for (auto& [id, d] : pointerData_)
            if (d->pointerEnter) return true;
        return false;
    }
    auto it = pointerData_.find(pointerId);
    return it != pointerData_.end() && it->second->pointerEnter;
}

void PointerInputModule::ProcessMove(PointerEventData& pointer) {
    HandlePointerExitAndEnter(pointer, pointer.pointerCurrentRaycast.gameObject.get());
}

namespace {
bool ShouldStartDrag(Vec2 pressPos, Vec2 currentPos, float threshold, bool useDragThreshold) {
    if (!useDragThreshold) return true;
    const Vec2 d = pressPos - currentPos;
    // Compares squares to avoid a root: a move of (6, 8) gives 100 and just reaches a threshold of
    // 10.
    return glm::dot(d, d) >= threshold * threshold;
}
}  // namespace

void PointerInputModule::ProcessDrag(PointerEventData& pointer) {
    // A pointer at rest sends no drag event, even in the middle of a drag.
    if (!pointer.IsPointerMoving() || !pointer.pointerDrag) return;
    EventSystem* es = eventSystem();
    const float threshold = es ? float(es->pixelDragThreshold) : 10.0f;
    if (!pointer.dragging &&
        ShouldStartDrag(pointer.pressPosition, pointer.position, threshold, pointer.useDragThreshold)) {
        // Sent once per drag, while dragging is still false; the first drag event follows in the
        // same call.
        ExecuteEvents::Execute<IBeginDragHandler>(pointer.pointerDrag.get(), pointer,
                                                  ExecuteEvents::beginDragHandler);
        pointer.dragging = true;
    }
    if (!pointer.dragging) return;
    // Dragging cancels the press of anything that is not the dragged object.
    if (pointer.pointerPress() != pointer.pointerDrag.get()) {
        // The release goes out before the press is cleared, as pointerPress is its target.
        ExecuteEvents::Execute<IPointerUpHandler>(pointer.pointerPress(), pointer,
                                                  ExecuteEvents::pointerUpHandler);
        pointer.eligibleForClick = false;
        pointer.set_pointerPress(nullptr);
        pointer.rawPointerPress.reset();
    }
    ExecuteEvents::Execute<IDragHandler>(pointer.pointerDrag.get(), pointer, ExecuteEvents::dragHandler);
}

void PointerInputModule::DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& pointer) {
    EventSystem* es = eventSystem();
    if (!es) return;
    SceneObject* handler = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    // Only clears the selection; it never selects the handler it found.
    if (handler != es->currentSelectedGameObject()) es->SetSelectedGameObject(nullptr, &pointer);
}

void PointerInputModule::ClearSelection() {
    // Exits are sent first because they need the records that the next step destroys.
    for (auto& [id, d] : pointerData_) HandlePointerExitAndEnter(*d, nullptr);
    pointerData_.clear();
    if (EventSystem* es = eventSystem()) es->SetSelectedGameObject(nullptr, &GetBaseEventData());
}

void PointerInputModule::DeactivateModule() {
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

bool PointerInputModule::SendUpdateEventToSelectedObject() {
    EventSystem* es = eventSystem();
    if (!es || !es->currentSelectedGameObject()) return false;
    BaseEventData& data = GetBaseEventData();
    ExecuteEvents::Execute<IUpdateSelectedHandler>(es->currentSelectedGameObject(), data,
                                                   ExecuteEvents::updateSelectedHandler);
    // True only if the event was marked used, so a caller can tell that the selected object
    // consumed it.
    return data.used();
}

}  // namespace arbook
