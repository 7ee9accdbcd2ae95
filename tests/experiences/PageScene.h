#pragma once
// A page bench for experience tests: an engine with a gaze reticle and an audio library whose
// items have known lengths, and builders for a page of items under one experience. Items are
// driven through the calls the reticle makes (Hovering, EndHovering, Clicked), frames are
// stepped with a fixed dt.

#include <memory>
#include <string>
#include <vector>

#include "gaze/GazeReticle.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioCatalogue.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioItem.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioService.h"
#include "platform/routines/RoutineScheduler.h"

namespace arbook::testing {

class PageScene {
public:
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr int kRate = 48000;
    // Audio items of the library: seconds of sound. "Instant" is a single sample.
    static constexpr float kShort = 0.5f;
    static constexpr float kLong = 2.0f;

    PageScene() {
        Log::SetStderr(false);
        GazeReticle::_instance.reset();
        engine.CreateScene("Page");
        SceneObject* reticleRoot = SceneObject::Create("GazeReticle");
        reticleView = SceneObject::Create("Reticle", reticleRoot->transform());
        reticle = reticleRoot->AddComponent<GazeReticle>();
        reticle->reticle = reticleView;
        SceneObject::Create("Library")->AddComponent<AudioManager>();
        auto catalogue = std::make_unique<AudioCatalogue>();
        catalogue->Add(Item("Short", kShort * kRate));
        catalogue->Add(Item("Long", kLong * kRate));
        catalogue->Add(Item("Instant", 1));
        AudioService& audio = engine.Service<AudioService>();
        audio.UseOfflineOutput(kRate);
        audio.SetCatalogue(std::move(catalogue));
    }
    ~PageScene() { Log::SetStderr(true); }

    // A page root with experience E; items are added under it with AddItem.
    template <class E>
    E* MakePage(const std::string& name = "Page", bool active = true) {
        page = SceneObject::Create(name);
        page->SetActive(active);
        return page->AddComponent<E>();
    }

    // An item object under the page with its outline as first child; `I` is added last, so its
    // fields may be set before the page is activated.
    template <class I>
    I* AddItem(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, (parent ? parent : page)->transform());
        SceneObject::Create(name + "Outline", o->transform());
        return o->AddComponent<I>();
    }

    static SceneObject* Child(SceneObject* parent, const std::string& name) {
        return SceneObject::Create(name, parent->transform());
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    // Steps until `done()` or `limit` frames; returns the frames stepped.
    template <class F>
    int StepUntil(F done, int limit = 600) {
        int n = 0;
        while (!done() && n < limit) {
            Step();
            ++n;
        }
        return n;
    }

    bool ReticleShown() const { return reticleView->activeSelf(); }
    RoutineScheduler& scheduler() { return RoutineScheduler::Instance(); }

    LogCapture log;
    Engine engine;
    GazeReticle* reticle = nullptr;
    SceneObject* reticleView = nullptr;
    SceneObject* page = nullptr;

private:
    static std::shared_ptr<AudioItem> Item(const std::string& id, float frames) {
        auto item = std::make_shared<AudioItem>(id);
        std::vector<float> samples(static_cast<size_t>(frames), 0.25f);
        item->subItems().push_back(
            {"generated", 1.0f, 1.0f, AudioClip::FromSamples(id, std::move(samples), 1, kRate)});
        return item;
    }
};

}  // namespace arbook::testing
