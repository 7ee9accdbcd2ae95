/*
 * Does all its work once, in Start: it reads the local X scale, finds three children by name and
 * enlarges their particles to match. Later changes of scale are not followed.
 */
#include "space/Sun_Scale.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Sun_Scale, [](auto&) {});

void Sun_Scale::Start() {
    cur_scale = transform()->localScale();
    glow = transform()->Find("Glow");
    flares = transform()->Find("Flares");
    flares_big = transform()->Find("Flares_big");
    const std::pair<const char*, Transform*> children[] = {
        {"Glow", glow.get()}, {"Flares", flares.get()}, {"Flares_big", flares_big.get()}};
    for (auto [name, child] : children) {
        ParticleSystem* ps = child ? child->GetComponent<ParticleSystem>() : nullptr;
        // A missing child and one without a particle system are treated alike, and the remaining
        // children are still scaled.
        if (!ps) {
            Log::Warning("Sun_Scale on '" + TypeRegistry::DisplayName(*this) + "': no child \"" + name +
                         "\" with a particle system to scale");
            continue;
        }
        // Multiplied in place, so the authored size stays the base: a multiplier of 2 under an X
        // scale of 1.5 becomes 3. A second run would scale it again.
        ps->main.startSize.multiplier *= cur_scale.x;
    }
}

}  // namespace arbook
