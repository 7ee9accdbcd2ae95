/*
 * Drives UI input from one event system at a time: enabled systems queue in a list kept as an
 * engine service, and only the front one acts in Update. That update re-reads the modules, settles
 * which one is active and lets it process input. Selection changes send deselect and select events
 * through ExecuteEvents and refuse to nest. RaycastAll collects hits from the enabled raycasters
 * into one list and orders it with RaycastComesFirst.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/BaseInputModule.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/ExecuteEvents.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(EventSystem, [](auto& t) {
    t.Field("firstSelectedGameObject", &EventSystem::firstSelectedGameObject);
    t.Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
});

namespace {
// Enabled systems in the order they were enabled. The pointers do not own anything, so OnDisable
// has to take its system out.
class EventSystemList : public EngineService {
public:
    explicit EventSystemList(Engine&) {}
    std::vector<EventSystem*> items;
};
}  // namespace

BaseInputModule* BaseEventData::currentInputModule() const {
    return eventSystem_ ? eventSystem_->currentInputModule() : nullptr;
}
SceneObject* BaseEventData::selectedObject() const {
    return eventSystem_ ? eventSystem_->currentSelectedGameObject() : nullptr;
}

void PointerEventData::set_pointerPress(SceneObject* o) {
    // Pressing the same object again must return early, or lastPress_ would be overwritten with
    // the current object.
    if (pointerPress_.get() == o) return;
    lastPress_ = pointerPress_;
    pointerPress_ = o;
}

EventSystem* EventSystem::current() {
    auto* e = Engine::Current();
    if (!e) return nullptr;
    auto& items = e->Service<EventSystemList>().items;
    return items.empty() ? nullptr : items.front();
}

void EventSystem::OnEnable() {
    if (auto* e = Engine::Current()) {
        auto& items = e->Service<EventSystemList>().items;
        // A repeated enable keeps the single entry and its place in the queue.
        if (std::find(items.begin(), items.end(), this) == items.end()) items.push_back(this);
    }
}

void EventSystem::OnDisable() {
    if (current_) {
        current_->DeactivateModule();
        current_.reset();
    }
    if (auto* e = Engine::Current()) std::erase(e->Service<EventSystemList>().items, this);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected, BaseEventData* pointer) {
    // A handler called below that selects again lands here. Letting it through would change
    // selected_ in the middle of the outer change.
    if (selecting_) {
        Log::Error("Attempting to select " + (selected ? selected->name() : std::string("null")) +
                   " while already selecting an object.");
        return;
    }
    selecting_ = true;
    if (selected != selected_.get()) {
        BaseEventData& data = pointer ? *pointer : dummyData_;
        // Handlers can read the selection from this system: during deselect it is still the old
        // object, during select already the new one. A null on either side simply has no handlers.
        ExecuteEvents::Execute<IDeselectHandler>(selected_.get(), data, ExecuteEvents::deselectHandler);
        selected_ = selected;
        ExecuteEvents::Execute<ISelectHandler>(selected, data, ExecuteEvents::selectHandler);
    }
    selecting_ = false;
}

bool RaycastComesFirst(const RaycastResult& a, const RaycastResult& b) {
    // Raycaster priorities matter only between different raycasters; hits from the same one go
    // straight to the sorting fields.
    if (a.module != b.module) {
        Camera* ca = a.module ? a.module->eventCamera() : nullptr;
        Camera* cb = b.module ? b.module->eventCamera() : nullptr;
        // A camera of depth 5 beats one of depth 1. If either camera is missing, the priorities
        // below decide, and a hit without a module ranks last with INT_MIN.
        if (ca && cb && ca->depth != cb->depth) return ca->depth > cb->depth;
        const int sa = a.module ? a.module->sortOrderPriority() : INT_MIN;
        const int sb = b.module ? b.module->sortOrderPriority() : INT_MIN;
        if (sa != sb) return sa > sb;
        const int ra = a.module ? a.module->renderOrderPriority() : INT_MIN;
        const int rb = b.module ? b.module->renderOrderPriority() : INT_MIN;
        if (ra != rb) return ra > rb;
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth numbers graphics within one root canvas, so numbers from different roots cannot be
    // compared.
    if (a.depth != b.depth && a.module && b.module && a.module->rootRaycaster() == b.module->rootRaycaster())
        return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    results.clear();
    const auto raycasters = BaseRaycaster::All();  // a raycaster may disable itself
    for (BaseRaycaster* r : raycasters)
        if (r->isActiveAndEnabled()) r->Raycast(eventData, results);
    std::stable_sort(results.begin(), results.end(), RaycastComesFirst);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    return current_ && current_->IsPointerOverGameObject(pointerId);
}

void EventSystem::UpdateModules() {
    // Rebuilt from the components each time, so modules that were added, removed or disabled are
    // picked up on the next Update.
    modules_.clear();
    for (auto* m : GetComponents<BaseInputModule>())
        if (m->isActiveAndEnabled()) modules_.emplace_back(m);
}

void EventSystem::ChangeEventModule(BaseInputModule* module) {
    if (current_.get() == module) return;
    // current_ changes only after both calls, so the old module is still reported as current while
    // the new one activates.
    if (current_) current_->DeactivateModule();
    if (module) module->ActivateModule();
    current_ = module;
}

void EventSystem::Update() {
    if (current() != this) return;
    UpdateModules();
    for (auto& m : modules_)
        if (m) m->UpdateModule();

    bool changed = false;
    for (auto& m : modules_) {
        // The first module that qualifies wins, and the loop stops even if it is already current,
        // so a later one cannot take over. If none qualifies, the current module stays.
        if (m && m->IsModuleSupported() && m->ShouldActivateModule()) {
            if (current_.get() != m.get()) {
                ChangeEventModule(m.get());
                changed = true;
            }
            break;
        }
    }
    // With nothing active, the first supported module is taken even though it did not ask to be
    // activated.
    if (!current_) {
        for (auto& m : modules_)
            if (m && m->IsModuleSupported()) {
                ChangeEventModule(m.get());
                changed = true;
                break;
            }
    }
    // A module activated this frame processes from the next one.
    if (!changed && current_) current_->Process();
}

}  // namespace arbook
