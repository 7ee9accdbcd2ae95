/*
 * Looks the renderer up once in Awake, then shifts its material's texture offset a little each
 * frame.
 */
#include "space/ScrollUV.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/Renderer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ScrollUV, [](auto& t) {
    t.Field("direction", &ScrollUV::direction);
    t.Field("speed", &ScrollUV::speed);
});

void ScrollUV::Awake() {
    _renderer = GetComponent<Renderer>();
    if (!_renderer)
        Log::Warning("ScrollUV on '" + TypeRegistry::DisplayName(*this) +
                     "': the object has no renderer to scroll");
}

void ScrollUV::Update() {
    Renderer* r = _renderer.get();
    // The shared material is tested first, so material() is called only when there is one.
    if (!r || !r->sharedMaterial()) return;
    Material* own = r->material();
    // The step adds to the current offset, so changing direction or speed while running causes no
    // jump.
    own->set_mainTextureOffset(own->mainTextureOffset() + direction * speed * Time::deltaTime());
}

}  // namespace arbook
