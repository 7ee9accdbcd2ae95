#include "space/managerControl.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "tracking/ExperienceControl.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(managerControl,
                          [](auto& t) { t.Method("TargetLost", &managerControl::TargetLost); });

void managerControl::TargetLost() {
    // The children's handlers may change the hierarchy; take the list first.
    std::vector<Ref<ExperienceControl>> controls;
    for (int i = 0; i < transform()->childCount(); ++i)
        if (auto* c = transform()->GetChild(i)->GetComponent<ExperienceControl>()) controls.emplace_back(c);
    for (auto& c : controls)
        if (c) c->TrackingLost();
}

}  // namespace arbook
