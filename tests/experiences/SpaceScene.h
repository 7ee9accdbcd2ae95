/*
 * Builds a silent, repeatable engine for tests to derive from or hold: the constructor makes the
 * scene, then the audio manager and the catalogue its sounds are looked up in, and time moves only
 * when Step or StepSeconds is called.
 */
#pragma once
// A bench for the space and globe pages: an engine with an audio library holding the items those
// pages play ("Pop", "Space", an ambient loop and a chime), frames stepped with a fixed dt.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioCatalogue.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioItem.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioService.h"

namespace arbook::testing {

class SpaceScene {
public:
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr int kRate = 48000;

    SpaceScene() {
        // Standard error output is switched off for the fixture's lifetime and back on in the
        // destructor, while messages stay readable through log.
        Log::SetStderr(false);
        engine.CreateScene("Space");
        SceneObject::Create("Library")->AddComponent<AudioManager>();
        auto catalogue = std::make_unique<AudioCatalogue>();
        for (const char* id : {"Pop", "Space", "Chime"}) catalogue->Add(Item(id, 0.5f, false));
        catalogue->Add(Item("Wind", 1.0f, true));
        AudioService& audio = engine.Service<AudioService>();
        audio.UseOfflineOutput(kRate);
        audio.SetCatalogue(std::move(catalogue));
    }
    ~SpaceScene() { Log::SetStderr(true); }

    static SceneObject* Make(const std::string& name, SceneObject* parent = nullptr) {
        return SceneObject::Create(name, parent ? parent->transform() : nullptr);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    // Adding a half rounds to the nearest frame; plain truncation could lose one when, say, 0.7 s
    // divides to just under 42.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kDt + 0.5)); }

    // Declared before engine, so it exists before the engine starts and outlives its shutdown.
    LogCapture log;
    Engine engine;

private:
    static std::shared_ptr<AudioItem> Item(const std::string& id, float seconds, bool loop) {
        auto item = std::make_shared<AudioItem>(id);
        item->set_loop(loop);
        // Half a second at 48000 Hz makes 24000 equal samples.
        std::vector<float> samples(static_cast<size_t>(seconds * kRate), 0.25f);
        item->subItems().push_back(
            {"generated", 1.0f, 1.0f, AudioClip::FromSamples(id, std::move(samples), 1, kRate)});
        return item;
    }
};

}  // namespace arbook::testing
