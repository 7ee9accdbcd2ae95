#pragma once
// The engine's audio: the mixer, the book's catalogue, the output and the listener. It advances
// the mixer in the Advance phase of every frame by exactly the time that frame took, so sound
// follows the engine clock in headless and interactive runs alike.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/media/AudioCatalogue.h"
#include "platform/media/AudioInstance.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/AudioOutput.h"
#include "platform/media/OfflineAudioOutput.h"

namespace arbook {

class AudioListener;
class Transform;

// Voice groups: what "stop all audio" of the library stops, and what it leaves alone.
enum AudioVoiceGroup : int { kItemVoices = 0, kSourceVoices = 1 };

class AudioService final : public EngineService {
public:
    explicit AudioService(Engine& engine);
    ~AudioService() override;

    AudioMixer& mixer() { return *mixer_; }
    std::weak_ptr<AudioMixer> mixerHandle() const { return mixer_; }

    // The book's `audio/items.json`; a book without one has no audio items. On a bad catalogue
    // one error is logged and the items loaded before stay.
    bool LoadBook(const std::string& bookFolder);
    bool LoadCatalogue(const std::string& path);
    // Replaces the catalogue; everything the old one was playing stops at once.
    void SetCatalogue(std::unique_ptr<AudioCatalogue> catalogue);
    const AudioCatalogue& catalogue() const { return *catalogue_; }

    // Outputs. The offline one is the default.
    AudioOutput& output() { return *output_; }
    OfflineAudioOutput* offlineOutput() { return offline_; }
    OfflineAudioOutput& UseOfflineOutput(int sampleRate = 48000);
    bool OpenDeviceOutput(std::string* error = nullptr);

    // `arbook play --audio-out FILE.wav`: selects the offline output and streams the mix into
    // `wavPath` from now on; the file is completed by WriteAudioOutFile or, failing that, when
    // the engine ends. False, with one error logged naming the file, when it cannot be created.
    static bool UseAudioOutFile(Engine& engine, const std::string& wavPath);
    // Completes the file now; false (and one error logged naming the file) on failure.
    bool WriteAudioOutFile();

    // Library playback. `position` places a spatial item; `attachTo` makes it follow a
    // transform and end with it.
    AudioInstance PlayItem(const std::shared_ptr<AudioItem>& item, const Vec3* position, Transform* attachTo);
    bool IsPlaying(const std::string& id) const;
    void Stop(const std::string& id, float fadeOut);
    void StopAll(float fadeOut);

    // The voice takes the transform's world position every frame and ends when it is destroyed.
    void Attach(VoiceId voice, Transform* transform);

    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);

    // While the app is paused (in the background) the output hears silence and every voice
    // holds its place, as on a phone.
    bool paused() const;

    // Engine seconds mixed so far on the current output.
    double mixedSeconds() const;

    // Hears everything mixed from now on, as the output does (interleaved stereo at the output's
    // sample rate), with a skipped stretch as silence, so a recording's sound stays in step.
    using MixTap = std::function<void(std::span<const float>)>;
    void set_mixTap(MixTap tap) { mixTap_ = std::move(tap); }

private:
    void Advance();
    double FrameSeconds();
    void SetOutput(std::unique_ptr<AudioOutput> output);
    void FollowTransforms();
    void PlaceListener();

    Engine& engine_;
    int hook_ = 0;
    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<AudioCatalogue> catalogue_;
    std::unique_ptr<AudioOutput> output_;
    OfflineAudioOutput* offline_ = nullptr;
    double elapsed_ = 0.0;
    double lastEngineTime_ = -1.0;
    int64_t rendered_ = 0;
    bool warnedLongStep_ = false;
    std::vector<float> block_;
    std::vector<std::pair<VoiceId, Ref<Transform>>> attached_;
    std::vector<Ref<AudioListener>> listeners_;
    MixTap mixTap_;
};

}  // namespace arbook
