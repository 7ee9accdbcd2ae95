/*
 * Turns static calls by item id into calls on the current engine's AudioService. The ways to start
 * a sound share one lookup, which demands an engine, an enabled AudioManager and a known id; each
 * then passes the service a position, a transform or neither. Stopping and querying need only the
 * engine, so they work without a library in the scene. No state is kept here: items and the
 * default fade come from the service's catalogue.
 */
#include "platform/media/AudioManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/media/AudioService.h"

namespace arbook {

namespace {

AudioService* Service() {
    auto* e = Engine::Current();
    return e ? &e->Service<AudioService>() : nullptr;
}

// The item to play, or null after saying why nothing plays.
std::shared_ptr<AudioItem> Playable(const std::string& id, AudioService*& service) {
    service = Service();
    // Without an engine the play is dropped with no warning, unlike the two cases below.
    if (!service) return nullptr;
    if (!AudioManager::IsPresent()) {
        Log::Warning("Audio item \"" + id + "\" not played: no AudioManager in the scene");
        return nullptr;
    }
    auto item = service->catalogue().Find(id);
    if (!item) Log::Warning("Audio item \"" + id + "\" not found");
    return item;
}

}  // namespace

// Authored events (timeline signals, controls) reach the library through its component.
ARBOOK_REGISTER_COMPONENT(AudioManager, [](auto& t) {
    t.Method("Play", [](AudioManager&, std::string id) { AudioManager::Play(id); });
    t.Method("Stop", [](AudioManager&, std::string id, float fadeOut) { AudioManager::Stop(id, fadeOut); });
    t.Method("StopAll", [](AudioManager&, float fadeOut) { AudioManager::StopAll(fadeOut); });
});

void AudioManager::Awake() {
    // The service (and its frame hook) exists from the moment a library is in a scene.
    if (auto* e = Engine::Current()) e->Service<AudioService>();
}

// Searches the scene at each call and caches nothing, so disabling the component takes effect from
// the next play.
bool AudioManager::IsPresent() {
    auto* e = Engine::Current();
    if (!e) return false;
    for (auto* m : e->FindObjectsOfType<AudioManager>())
        if (m->isActiveAndEnabled()) return true;
    return false;
}

AudioInstance AudioManager::Play(const std::string& id) {
    AudioService* s = nullptr;
    auto item = Playable(id, s);
    // A non-null item means Playable has also set `s`, so this one test covers both pointers.
    return item ? s->PlayItem(item, nullptr, nullptr) : AudioInstance{};
}

AudioInstance AudioManager::Play(const std::string& id, const Vec3& worldPosition) {
    AudioService* s = nullptr;
    auto item = Playable(id, s);
    return item ? s->PlayItem(item, &worldPosition, nullptr) : AudioInstance{};
}

AudioInstance AudioManager::PlayAttachedTo(const std::string& id, Transform* parent) {
    AudioService* s = nullptr;
    auto item = Playable(id, s);
    return item ? s->PlayItem(item, nullptr, parent) : AudioInstance{};
}

void AudioManager::Stop(const std::string& id, float fadeOut) {
    if (auto* s = Service()) s->Stop(id, fadeOut);
}

// The default is read at the call, so it is that of the catalogue loaded now.
void AudioManager::Stop(const std::string& id) { Stop(id, defaultFadeOut()); }

void AudioManager::StopAll(float fadeOut) {
    if (auto* s = Service()) s->StopAll(fadeOut);
}

void AudioManager::StopAll() { StopAll(defaultFadeOut()); }

float AudioManager::defaultFadeOut() {
    auto* s = Service();
    return s ? s->catalogue().defaultFadeOut() : 0.0f;
}

bool AudioManager::IsPlaying(const std::string& id) {
    auto* s = Service();
    return s && s->IsPlaying(id);
}

std::shared_ptr<AudioItem> AudioManager::GetAudioItem(const std::string& id) {
    auto* s = Service();
    return s ? s->catalogue().Find(id) : nullptr;
}

}  // namespace arbook
