/*
 * Keeps the list of enabled raycasters, which components join in OnEnable and leave in OnDisable.
 * An override of either must call the base version, or the list goes wrong.
 */
#include "platform/ui/BaseRaycaster.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(BaseRaycaster, [](auto&) {});

namespace {
// Held as an engine service, so the list belongs to an engine rather than to the process.
class RaycasterList : public EngineService {
public:
    explicit RaycasterList(Engine&) {}
    std::vector<BaseRaycaster*> items;
};
}  // namespace

const std::vector<BaseRaycaster*>& BaseRaycaster::All() {
    // Static because All returns a reference, which must stay valid when there is no engine.
    static const std::vector<BaseRaycaster*> none;
    auto* e = Engine::Current();
    return e ? e->Service<RaycasterList>().items : none;
}

void BaseRaycaster::OnEnable() {
    if (auto* e = Engine::Current()) {
        auto& items = e->Service<RaycasterList>().items;
        // Guards against a second entry if OnEnable runs twice.
        if (std::find(items.begin(), items.end(), this) == items.end()) items.push_back(this);
    }
}

void BaseRaycaster::OnDisable() {
    if (auto* e = Engine::Current()) std::erase(e->Service<RaycasterList>().items, this);
}

}  // namespace arbook
