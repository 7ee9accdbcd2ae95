/*
 * Turns engine time into sound. In each Advance phase a hook works out how many output frames are
 * due, brings attached voices and the listener to their transforms, then renders block by block
 * and hands each block to the output and to the tap if one is set. Playing an item starts a voice
 * for each chosen sub-item that has a clip, marked with the item's address as owner, and that is
 * how stops and queries by id find it again. Changing the output restarts the frame count, and
 * changing the catalogue first removes the item voices.
 */
#include "platform/media/AudioService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioManager.h"
#include "platform/media/SdlAudioOutput.h"
#include "platform/timeline/AudioCues.h"

namespace arbook {

namespace {

// Frames mixed at a time; the mixer ramps volume changes across one block.
constexpr int kBlockFrames = 1024;
// The longest stretch of one frame that is mixed. A longer frame (a run with a step of hours, a
// long stall) moves the voices on over the rest without mixing it: rendering it all would take
// as long as the sound lasts and as much memory as it fills.
constexpr double kMaxMixedStepSeconds = 10.0;

// The %g format drops trailing zeros, so 12.5 reads "12.5" in the log and not "12.500000".
std::string SecondsText(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
}

// Rides on the transform a voice follows: in the original engine the sound was a child of that
// object, so it stops the moment the object is deactivated or destroyed, not a frame later.
class AudioFollower final : public ComponentExtension {
public:
    explicit AudioFollower(Component&) {}
    void Add(std::weak_ptr<AudioMixer> mixer, VoiceId voice) {
        mixer_ = std::move(mixer);
        // Voices that have ended are dropped at each addition, so the list does not keep growing
        // on an object that plays many sounds.
        if (auto m = mixer_.lock()) std::erase_if(voices_, [&](VoiceId v) { return !m->IsSounding(v); });
        voices_.push_back(voice);
    }
    void OnComponentDisabled() override { StopAll(); }
    void OnComponentDestroyed() override { StopAll(); }

private:
    void StopAll() {
        if (auto m = mixer_.lock())
            for (VoiceId v : voices_) m->Stop(v, 0.0f);
        // Emptied so that a disable followed by a destroy does not stop the same voices twice.
        voices_.clear();
    }
    std::weak_ptr<AudioMixer> mixer_;
    std::vector<VoiceId> voices_;
};

}  // namespace

AudioService::AudioService(Engine& engine)
    : engine_(engine),
      mixer_(std::make_shared<AudioMixer>()),
      catalogue_(std::make_unique<AudioCatalogue>()) {
    block_.resize(static_cast<size_t>(kBlockFrames) * AudioMixer::kChannels);
    // Advance reads the output's rate and writes to it, so one has to be in place before the hook
    // is added.
    SetOutput(std::make_unique<OfflineAudioOutput>());
    hook_ = engine_.AddPhaseHook(FramePhase::Advance, [this] { Advance(); });
    // Timeline audio cues play through the event library, at the cue's object when it has one.
    AudioCues::set_handler([](const std::string& id, Object* at) {
        Transform* where = nullptr;
        // A cue may point at a scene object or at a component, and either leads to a transform;
        // anything else, null included, plays flat.
        if (auto* so = dynamic_cast<SceneObject*>(at)) where = so->transform();
        if (auto* c = dynamic_cast<Component*>(at)) where = c->transform();
        if (where)
            AudioManager::PlayAttachedTo(id, where);
        else
            AudioManager::Play(id);
    });
}

AudioService::~AudioService() {
    // The hook captures `this`, so it must be gone before the service is.
    engine_.RemovePhaseHook(hook_);
    AudioCues::set_handler(nullptr);
    WriteAudioOutFile();
}

bool AudioService::LoadBook(const std::string& bookFolder) {
    const auto path = std::filesystem::path(bookFolder) / "audio" / "items.json";
    std::error_code ec;
    // A book without this file is simply one without sounds: it gets an empty catalogue and counts
    // as success. The error_code form does not throw, so a path that cannot be examined is treated
    // the same way.
    if (!std::filesystem::exists(path, ec)) {
        SetCatalogue(std::make_unique<AudioCatalogue>());
        return true;
    }
    return LoadCatalogue(path.string());
}

bool AudioService::LoadCatalogue(const std::string& path) {
    AudioCatalogueLoad load = AudioCatalogue::Load(path);
    // A failed load leaves the present catalogue and its playing voices as they were.
    if (!load.catalogue) {
        Log::Error(load.error);
        return false;
    }
    SetCatalogue(std::move(load.catalogue));
    return true;
}

void AudioService::SetCatalogue(std::unique_ptr<AudioCatalogue> catalogue) {
    // Once the catalogue is replaced, an id no longer leads to the old items, so their voices
    // could not be stopped by id. They are removed without a fade; voices of other groups play on.
    mixer_->KillGroup(kItemVoices);
    catalogue_ = catalogue ? std::move(catalogue) : std::make_unique<AudioCatalogue>();
}

void AudioService::SetOutput(std::unique_ptr<AudioOutput> output) {
    output_ = std::move(output);
    // A typed view of the object `output_` owns, null for any other kind of output; both are set
    // together here so that they always agree.
    offline_ = dynamic_cast<OfflineAudioOutput*>(output_.get());
    mixer_->set_sampleRate(output_->sampleRate());
    // Both counts belong to one output rate and restart together. If 48000 frames from a first
    // second at 48000 Hz were kept on a change to 44100 Hz, the next second's target of 88200
    // would leave only 40200 to render.
    elapsed_ = 0.0;
    rendered_ = 0;
}

OfflineAudioOutput& AudioService::UseOfflineOutput(int sampleRate) {
    // A matching output is kept, since replacing it would restart the frame count.
    if (!offline_ || offline_->sampleRate() != sampleRate)
        SetOutput(std::make_unique<OfflineAudioOutput>(sampleRate));
    return *offline_;
}

bool AudioService::OpenDeviceOutput(std::string* error) {
    std::string why;
    // The mixer's rate is only the one asked for; SetOutput then takes whatever rate the opened
    // device reports.
    auto device = SdlAudioOutput::Open(&why, mixer_->sampleRate());
    if (!device) {
        Log::Warning("No audio device: " + why);
        if (error) *error = why;
        return false;
    }
    SetOutput(std::move(device));
    return true;
}

bool AudioService::UseAudioOutFile(Engine& engine, const std::string& wavPath) {
    auto& self = engine.Service<AudioService>();
    OfflineAudioOutput& out = self.offline_ ? *self.offline_ : self.UseOfflineOutput();
    std::string error;
    if (out.StartFile(wavPath, &error)) return true;
    Log::Error("Audio out \"" + wavPath + "\": " + error);
    return false;
}

bool AudioService::WriteAudioOutFile() {
    // False without a log line means there was no file to finish; a failure is logged below.
    if (!offline_ || !offline_->writingFile()) return false;
    std::string error;
    if (offline_->FinishFile(&error)) return true;
    Log::Error("Audio out: " + error);
    return false;
}

bool AudioService::paused() const { return Application::isPaused(); }

// Includes the silence written while paused and the frames skipped in long steps, counted since
// the output was set.
double AudioService::mixedSeconds() const { return static_cast<double>(rendered_) / output_->sampleRate(); }

AudioInstance AudioService::PlayItem(const std::shared_ptr<AudioItem>& item, const Vec3* position,
                                     Transform* attachTo) {
    if (!item) return {};
    std::vector<VoiceId> voices;
    for (size_t index : item->NextPick()) {
        const AudioSubItem& sub = item->subItems()[index];
        if (!sub.clip) continue;
        VoiceSettings s;
        s.samples = sub.clip->data();
        s.owner = item.get();
        s.group = kItemVoices;
        s.volume = sub.volume;
        // Fixed when the voice starts, unlike the item's volume: an item pitch of 2 and a sub-item
        // pitch of 0.5 give the clip's own rate.
        s.pitch = item->pitch() * sub.pitch;
        s.loop = item->loop();
        // Holding the item here keeps it alive as long as the voice, so the owner address above
        // cannot pass to another item meanwhile.
        s.liveGain = [item] { return item->volume(); };
        // With no place given, a spatial item is mixed flat; otherwise it would seem to sound from
        // the world origin.
        s.spatial = item->spatial() && (position || attachTo);
        if (attachTo)
            s.position = attachTo->position();
        else if (position)
            s.position = *position;
        s.minDistance = item->minDistance();
        s.maxDistance = item->maxDistance();
        if (VoiceId v = mixer_->Play(std::move(s))) {
            voices.push_back(v);
            if (attachTo) Attach(v, attachTo);
        }
    }
    return AudioInstance(mixer_, std::move(voices));
}

bool AudioService::IsPlaying(const std::string& id) const {
    auto item = catalogue_->Find(id);
    return item && mixer_->IsPlayingOwner(item.get());
}

void AudioService::Stop(const std::string& id, float fadeOut) {
    if (auto item = catalogue_->Find(id)) mixer_->StopOwner(item.get(), fadeOut);
}

void AudioService::StopAll(float fadeOut) { mixer_->StopGroup(kItemVoices, fadeOut); }

void AudioService::Attach(VoiceId voice, Transform* transform) {
    if (!voice || !transform) return;
    // The two records share the work: this one moves the voice each frame, and the follower stops
    // it as soon as its object is disabled or destroyed.
    attached_.emplace_back(voice, Ref<Transform>(transform));
    transform->Extension<AudioFollower>().Add(mixer_, voice);
}

void AudioService::AddListener(AudioListener* listener) {
    // Taking it out first keeps a listener listed once and moves it to the back, where
    // PlaceListener looks.
    RemoveListener(listener);
    listeners_.emplace_back(listener);
}

void AudioService::RemoveListener(AudioListener* listener) {
    std::erase_if(listeners_, [listener](const Ref<AudioListener>& l) { return !l || l.get() == listener; });
}

void AudioService::FollowTransforms() {
    std::erase_if(attached_, [this](auto& entry) {
        auto& [voice, transform] = entry;
        if (!mixer_->IsSounding(voice)) return true;
        // Only the record is dropped here; stopping the voice is the follower's part.
        if (!transform) return true;
        mixer_->set_position(voice, transform->position());
        return false;
    });
}

void AudioService::PlaceListener() {
    std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return !l; });
    // The most recently enabled listener hears; with none, the world origin facing +Z does.
    if (listeners_.empty()) {
        mixer_->SetListener(Vec3(0), Vec3(1, 0, 0));
        return;
    }
    Transform* t = listeners_.back()->transform();
    mixer_->SetListener(t->position(), t->right());
}

double AudioService::FrameSeconds() {
    // Sound runs on unscaled time. The engine hands that out only as a float, whose rounding
    // would add up over a long run; the double engine time gives the same step exactly whenever
    // the two agree (time scale 1), so that is used when it does.
    double dt = Time::unscaledDeltaTime();
    const double now = Time::timeAsDouble();
    // At time scale 0.5 an unscaled step of 0.02 s meets an engine step of 0.01 s, so the test
    // fails and the float value stands.
    if (lastEngineTime_ >= 0 && std::abs((now - lastEngineTime_) - dt) < 1e-6) dt = now - lastEngineTime_;
    lastEngineTime_ = now;
    return dt;
}

void AudioService::Advance() {
    const double dt = FrameSeconds();
    if (dt <= 0) return;
    // Places are updated before rendering, so that this frame's sound uses this frame's positions.
    FollowTransforms();
    PlaceListener();
    const bool paused = this->paused();
    elapsed_ += dt;
    // Rounded from the running total, so fractions do not add up: at 48000 Hz and 144 steps a
    // second, the targets 333, 667 and 1000 give blocks of 333, 334 and 333.
    const int64_t target = std::llround(elapsed_ * output_->sampleRate());
    const int64_t mixable = std::llround(kMaxMixedStepSeconds * output_->sampleRate());
    if (target - rendered_ > mixable) {
        // For a 20 s step at 48000 Hz, the first 480000 frames are skipped and the last 480000 are
        // mixed.
        const int64_t skipped = target - rendered_ - mixable;
        if (!warnedLongStep_)
            Log::Warning("audio: a frame of " + SecondsText(dt) + " s is longer than the " +
                         std::to_string(static_cast<int>(kMaxMixedStepSeconds)) +
                         " s the mixer renders at once; the sound before its last " +
                         std::to_string(static_cast<int>(kMaxMixedStepSeconds)) + " s is skipped");
        warnedLongStep_ = true;
        // While paused the voices keep their place, but the frame count below still moves on with
        // the clock.
        if (!paused) mixer_->Skip(skipped);
        rendered_ += skipped;
        if (mixTap_) {
            // The tap is given silence for the skipped stretch, so that what it receives keeps
            // step with engine time.
            std::fill(block_.begin(), block_.end(), 0.0f);
            for (int64_t left = skipped; left > 0; left -= kBlockFrames)
                mixTap_(std::span<const float>(block_.data(), static_cast<size_t>(std::min<int64_t>(left, kBlockFrames)) *
                                                                  AudioMixer::kChannels));
        }
    }
    while (rendered_ < target) {
        // The last block is cut to what is due: 2500 frames go out as 1024, 1024 and 452.
        const int frames = static_cast<int>(std::min<int64_t>(kBlockFrames, target - rendered_));
        if (paused)
            std::fill(block_.begin(), block_.end(), 0.0f);
        else
            mixer_->Render(block_.data(), frames);
        const std::span<const float> mixed(block_.data(), static_cast<size_t>(frames) * AudioMixer::kChannels);
        output_->Write(mixed);
        if (mixTap_) mixTap_(mixed);
        rendered_ += frames;
    }
}

}  // namespace arbook
