/*
 * Reports a listener to the audio service when it is enabled or disabled, so that the service's
 * list runs in the order they were enabled.
 */
#include "platform/media/AudioListener.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/media/AudioService.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(AudioListener, [](auto&) {});

void AudioListener::OnEnable() {
    if (auto* e = Engine::Current()) e->Service<AudioService>().AddListener(this);
}

void AudioListener::OnDisable() {
    if (auto* e = Engine::Current())
        if (auto* s = e->FindService<AudioService>()) s->RemoveListener(this);
}

}  // namespace arbook
