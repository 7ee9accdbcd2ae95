/*
 * Holds what input modules share, chiefly the tracking of which objects a pointer is inside. The
 * pointer's own data carries that state between calls: pointerEnter is the innermost target, and
 * `hovered` lists the objects that were sent an enter and are still owed an exit.
 */
#include "platform/ui/BaseInputModule.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(BaseInputModule, [](auto&) {});

EventSystem* BaseInputModule::eventSystem() const { return GetComponent<EventSystem>(); }

bool BaseInputModule::ShouldActivateModule() const { return enabled() && sceneObject()->activeInHierarchy(); }

// One object is created on first use and reset for each later call, so a caller must not keep its
// contents across calls.
BaseEventData& BaseInputModule::GetBaseEventData() {
    if (!baseEventData_) {
        ownedData_.push_back(std::make_unique<BaseEventData>(eventSystem()));
        baseEventData_ = ownedData_.back().get();
    }
    baseEventData_->Reset();
    return *baseEventData_;
}

RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
    for (auto& r : results)
        if (r.gameObject) return r;
    return {};
}

// Walks up from `a` and compares each step with the whole chain above `b`, so the first match is
// the nearest. Null comes back if either is null or they share no ancestor.
SceneObject* BaseInputModule::FindCommonRoot(SceneObject* a, SceneObject* b) {
    for (SceneObject* x = a; x; x = x->parent())
        for (SceneObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

void BaseInputModule::HandlePointerExitAndEnter(PointerEventData& pointer, SceneObject* newEnterTarget) {
    // Nothing entered now, or nothing was before: whatever was hovered is left.
    if (!newEnterTarget || !pointer.pointerEnter) {
        // Iterates over a copy, because an exit handler may change the pointer's own list.
        // References to objects that are gone test false and are skipped.
        auto hovered = pointer.hovered;
        for (auto& h : hovered)
            if (h)
                ExecuteEvents::Execute<IPointerExitHandler>(h.get(), pointer,
                                                            ExecuteEvents::pointerExitHandler);
        pointer.hovered.clear();
        if (!newEnterTarget) {
            pointer.pointerEnter.reset();
            return;
        }
    }
    if (pointer.pointerEnter.get() == newEnterTarget) return;

    // Moving from C to D, both children of B, exits C and enters D, while B gets neither event. If
    // nothing was entered before, the root is null and enter events run up to the top.
    SceneObject* commonRoot = FindCommonRoot(pointer.pointerEnter.get(), newEnterTarget);
    if (SceneObject* old = pointer.pointerEnter.get()) {
        for (SceneObject* o = old; o && o != commonRoot; o = o->parent()) {
            ExecuteEvents::Execute<IPointerExitHandler>(o, pointer, ExecuteEvents::pointerExitHandler);
            std::erase_if(pointer.hovered, [o](const Ref<SceneObject>& h) { return h.get() == o; });
        }
    }
    // Set before the enter handlers run, so that they already see the new target.
    pointer.pointerEnter = newEnterTarget;
    Ref<SceneObject> target(newEnterTarget);
    for (SceneObject* o = newEnterTarget; o && o != commonRoot; o = o->parent()) {
        ExecuteEvents::Execute<IPointerEnterHandler>(o, pointer, ExecuteEvents::pointerEnterHandler);
        pointer.hovered.emplace_back(o);
        if (!target) break;  // a handler destroyed the target
    }
}

}  // namespace arbook
