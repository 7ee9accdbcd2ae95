#pragma once
// Small builders shared by the media tests: constant-level clips (so a mix level reads as a
// number), items, and an engine with a library in its scene recording the offline mix.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioCatalogue.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioItem.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioService.h"
#include "support/ScratchDir.h"

namespace arbook::test {

constexpr double kDt = 1.0 / 60.0;
constexpr int kRate = 48000;

inline std::string FixturePath(const std::string& name) {
    return std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/media/fixtures/" + name;
}

inline std::shared_ptr<AudioClip> ConstantClip(double seconds, float level = 0.5f, int rate = kRate,
                                               int channels = 1) {
    const size_t frames = static_cast<size_t>(std::llround(seconds * rate));
    return AudioClip::FromSamples("constant", std::vector<float>(frames * channels, level), channels, rate);
}

inline std::shared_ptr<AudioItem> MakeItem(const std::string& id, std::shared_ptr<AudioClip> clip,
                                           bool loop = false) {
    auto item = std::make_shared<AudioItem>(id);
    item->set_loop(loop);
    item->subItems().push_back({"generated", 1.0f, 1.0f, std::move(clip)});
    return item;
}

// An engine whose scene holds an AudioManager, with the offline output recording.
struct AudioWorld {
    Engine engine;
    Scene& scene = engine.CreateScene("Audio");
    SceneObject* library = nullptr;
    AudioService& audio = engine.Service<AudioService>();
    OfflineAudioOutput& out = audio.UseOfflineOutput(kRate);

    AudioWorld() {
        out.set_recording(true);
        library = SceneObject::Create("Library");
        library->AddComponent<AudioManager>();
    }

    void Add(std::shared_ptr<AudioItem> item, float defaultFadeOut = 0.0f) {
        auto c = std::make_unique<AudioCatalogue>();
        for (auto& existing : audio.catalogue().items()) c->Add(existing);
        c->Add(std::move(item));
        c->set_defaultFadeOut(defaultFadeOut);
        audio.SetCatalogue(std::move(c));
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(std::llround(seconds / kDt))); }

    // Left and right level of the recorded mix at `seconds` from the start of the run.
    float Left(double seconds) const { return Sample(seconds, 0); }
    float Right(double seconds) const { return Sample(seconds, 1); }
    float Sample(double seconds, int channel) const {
        const size_t frame = static_cast<size_t>(seconds * kRate);
        const auto& r = out.recorded();
        return 2 * frame + channel < r.size() ? r[2 * frame + channel] : NAN;
    }
    double now() const { return audio.mixedSeconds(); }
};

}  // namespace arbook::test
