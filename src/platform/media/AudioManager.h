#pragma once
// The audio event library as the app's code calls it: authored audio items played, stopped and
// reported by id. The library is present in a scene when an enabled AudioManager is on an active
// object there; the static operations work on the current engine's AudioService.
//
//   AudioManager::Play("Pop");
//   AudioManager::PlayAttachedTo(audioID, transform());
//   AudioManager::Stop(audioID, 0.5f);
//   if (AudioManager::IsPresent()) AudioManager::StopAll(0.5f);
//   AudioManager::GetAudioItem(guideAudio)->subItems()[0].clip->length();

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/media/AudioInstance.h"
#include "platform/media/AudioItem.h"

namespace arbook {

class Transform;

class AudioManager : public Component {
public:
    void Awake() override;

    // A scene query: an enabled AudioManager on an active object in the open scenes.
    static bool IsPresent();

    // Plays the item (one sub-item, or all of them, by its pick mode), flat even when it is
    // spatial. Without a library in the scene, or for an unknown id, nothing plays: a warning is
    // logged and the instance is empty.
    static AudioInstance Play(const std::string& id);
    // A spatial item sounds from `worldPosition`; a flat one ignores it.
    static AudioInstance Play(const std::string& id, const Vec3& worldPosition);
    // Sounds from `parent` while it moves; ends at once when `parent` is destroyed.
    static AudioInstance PlayAttachedTo(const std::string& id, Transform* parent);

    // Stops every playing instance of the item, fading out over `fadeOut` seconds (0: at once);
    // without a fade-out, the library's default is used.
    static void Stop(const std::string& id, float fadeOut);
    static void Stop(const std::string& id);
    // Stops every item playing through the library (audio sources are not the library's).
    static void StopAll(float fadeOut);
    static void StopAll();
    static float defaultFadeOut();

    // True from Play until the clip has played out or the item is stopped (a fade-out tail is
    // no longer "playing"). Looping items play until stopped.
    static bool IsPlaying(const std::string& id);

    // The item, whose volume setting may be read and written; null for an unknown id.
    static std::shared_ptr<AudioItem> GetAudioItem(const std::string& id);
};

}  // namespace arbook
