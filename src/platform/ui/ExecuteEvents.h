#pragma once
// Sends a UI event to the components of an object that handle it.
//
//   ExecuteEvents::Execute<IPointerClickHandler>(object, data, ExecuteEvents::pointerClickHandler);
//
// Only active and enabled components receive events. A handler that throws is logged and the
// others still run.

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/PointerEventData.h"

namespace arbook {

template <class H>
using EventFunction = void (*)(H& handler, BaseEventData& data);

namespace ExecuteEvents {

template <class H>
std::vector<Ref<Component>> Handlers(SceneObject* target) {
    std::vector<Ref<Component>> out;
    if (!target || !target->activeInHierarchy()) return out;
    for (auto& c : target->components())
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) out.emplace_back(c.get());
    return out;
}

// Returns whether any component handled it.
template <class H>
bool Execute(SceneObject* target, BaseEventData& data, EventFunction<H> fn) {
    auto handlers = Handlers<H>(target);
    for (auto& ref : handlers) {
        // An earlier handler may have destroyed or disabled this one.
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        Engine::Guard("UI event", c, [&] { fn(*dynamic_cast<H*>(c), data); });
    }
    return !handlers.empty();
}

template <class H>
bool CanHandleEvent(SceneObject* o) {
    return !Handlers<H>(o).empty();
}

// The object at or above `root` that handles H, or null.
template <class H>
SceneObject* GetEventHandler(SceneObject* root) {
    for (SceneObject* o = root; o; o = o->parent())
        if (CanHandleEvent<H>(o)) return o;
    return nullptr;
}

// Sends to the nearest handler at or above `root`; returns it.
template <class H>
SceneObject* ExecuteHierarchy(SceneObject* root, BaseEventData& data, EventFunction<H> fn) {
    SceneObject* handler = GetEventHandler<H>(root);
    if (handler) Execute<H>(handler, data, fn);
    return handler;
}

inline PointerEventData& AsPointer(BaseEventData& d) { return static_cast<PointerEventData&>(d); }

inline void pointerEnterHandler(IPointerEnterHandler& h, BaseEventData& d) { h.OnPointerEnter(AsPointer(d)); }
inline void pointerExitHandler(IPointerExitHandler& h, BaseEventData& d) { h.OnPointerExit(AsPointer(d)); }
inline void pointerDownHandler(IPointerDownHandler& h, BaseEventData& d) { h.OnPointerDown(AsPointer(d)); }
inline void pointerUpHandler(IPointerUpHandler& h, BaseEventData& d) { h.OnPointerUp(AsPointer(d)); }
inline void pointerClickHandler(IPointerClickHandler& h, BaseEventData& d) { h.OnPointerClick(AsPointer(d)); }
inline void initializePotentialDrag(IInitializePotentialDragHandler& h, BaseEventData& d) {
    h.OnInitializePotentialDrag(AsPointer(d));
}
inline void beginDragHandler(IBeginDragHandler& h, BaseEventData& d) { h.OnBeginDrag(AsPointer(d)); }
inline void dragHandler(IDragHandler& h, BaseEventData& d) { h.OnDrag(AsPointer(d)); }
inline void endDragHandler(IEndDragHandler& h, BaseEventData& d) { h.OnEndDrag(AsPointer(d)); }
inline void dropHandler(IDropHandler& h, BaseEventData& d) { h.OnDrop(AsPointer(d)); }
inline void scrollHandler(IScrollHandler& h, BaseEventData& d) { h.OnScroll(AsPointer(d)); }
inline void selectHandler(ISelectHandler& h, BaseEventData& d) { h.OnSelect(d); }
inline void deselectHandler(IDeselectHandler& h, BaseEventData& d) { h.OnDeselect(d); }
inline void updateSelectedHandler(IUpdateSelectedHandler& h, BaseEventData& d) { h.OnUpdateSelected(d); }
inline void submitHandler(ISubmitHandler& h, BaseEventData& d) { h.OnSubmit(d); }
inline void cancelHandler(ICancelHandler& h, BaseEventData& d) { h.OnCancel(d); }

}  // namespace ExecuteEvents

}  // namespace arbook
