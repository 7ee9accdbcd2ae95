#pragma once
// A small AR scene for scenario tests: one ImageTargetManager, pages made of a trackable, an
// ExperienceControl and journaling experiences, and a replay tracker scripted frame by frame.
//
// A script is one token a frame: a target name (that page is tracked), "-" (nothing tracked) or
// "~" (no tracking state at all). Open() runs one warm-up frame with nothing tracked, so every
// page has taken its initial lost, then clears the journal; script frame 0 is the next Step.

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/device/Permissions.h"
#include "platform/timeline/TimelineAsset.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/tracker/CameraBackground.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/replay/ReplayImageTracker.h"
#include "tracking/ExperienceControl.h"
#include "tracking/ExperienceHooks.h"
#include "tracking/ExtendedTrackableEventHandler.h"
#include "tracking/ImageTargetManager.h"
#include "tracking/PageExperience.h"

namespace arbook::testing {

// Writes each call into a journal as "<object>.<call>".
class JournalExperience : public PageExperience {
public:
    std::vector<std::string>* journal = nullptr;
    void TurnOnExperienceBehavior() override { Note("on"); }
    void TurnOffExperienceBehavior() override { Note("off"); }
    void ResetExperienceBehavior() override { Note("reset"); }
    void TargetFoundBehavior() override { Note("found"); }
    void TargetLostBehavior() override { Note("lost"); }

private:
    void Note(const char* call) {
        if (journal) journal->push_back(sceneObject()->name() + "." + call);
    }
};

struct PageOptions {
    bool linked = false;
    int numberOff = 0;
    bool resetOnLost = false;
    bool usesReticle = false;
    bool intro = false;            // a timeline player with a kIntroSeconds intro
    bool journalTracking = false;  // also write the trackable's raw events ("A found@3")
};

class ArScene {
public:
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr float kIntroSeconds = 0.5f;  // 30 frames

    ArScene() {
        Log::SetStderr(false);
        introAsset = TimelineAsset::Read(
            nlohmann::json{{"duration", kIntroSeconds}, {"tracks", nlohmann::json::array()}},
            "intro.timeline.json", nullptr);
        Permissions::Reset();
        Screen::Reset();
        Application::Reset();
        ExperienceControl::ClearController();
        ExperienceControl::lastExperience = 0;
        // The overlays' own hooks stay: without their components in the scene they find nothing.
        ExperienceHooks::transitioning = nullptr;
        Build();
    }

    // Unloads the AR scene and builds it again with the same pages, as loading it anew does;
    // the static state of experience control carries over.
    void Reload(const std::string& frames) {
        engine.UnloadScene(*scene);
        auto pages = std::move(pages_);
        Build();
        for (auto& [name, options, experiences] : pages) AddPage(name, options, experiences);
        Open(frames);
    }
    ~ArScene() { Log::SetStderr(true); }

    // A page whose trackable carries `name` as target name and "<name>.xml" as data file.
    SceneObject* AddPage(const std::string& name, PageOptions options = {}, int experiences = 1) {
        pages_.push_back({name, options, experiences});
        SceneObject* page = SceneObject::Create(*scene, name);
        auto* handler = page->AddComponent<ExtendedTrackableEventHandler>();
        handler->targetName = name;
        handler->dataFileName = name + ".xml";
        auto* control = page->AddComponent<ExperienceControl>();
        control->linked = options.linked;
        control->numberOff = options.numberOff;
        control->resetExperienceOnTargetLost = options.resetOnLost;
        control->usesReticle = options.usesReticle;
        if (options.intro) {
            auto* director = page->AddComponent<TimelinePlayer>();
            director->playOnAwake = false;
            director->set_asset(introAsset);
            control->playableDirector = director;
        }
        for (int i = 0; i < experiences; ++i) page->AddComponent<JournalExperience>()->journal = &journal;
        if (options.journalTracking) {
            handler->TrackingFound.Subscribe(
                [this, name] { journal.push_back(name + " found@" + std::to_string(frame)); });
            handler->TrackingLost.Subscribe(
                [this, name] { journal.push_back(name + " lost@" + std::to_string(frame)); });
        }
        manager->experiences.emplace_back(control);
        return page;
    }
    void AddEmptyPageSlot() { manager->experiences.emplace_back(nullptr); }

    static ExperienceControl* Control(SceneObject* page) { return page->GetComponent<ExperienceControl>(); }

    void Open(const std::vector<std::string>& frames) {
        tracker->set_script(Script(frames));
        engine.ActivateScene(*scene);
        engine.SetActiveScene(*scene);
        engine.Step(kDt);
        journal.clear();
    }
    // Opens with a script given as one string of space-separated tokens.
    void Open(const std::string& frames) { Open(Tokens(frames)); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(kDt);
            ++frame;
        }
    }

    // "A*3 - B" is "A A A - B".
    static std::vector<std::string> Tokens(const std::string& text) {
        std::istringstream in(text);
        std::vector<std::string> out;
        for (std::string t; in >> t;) {
            size_t star = t.find('*');
            int count = star == std::string::npos ? 1 : std::stoi(t.substr(star + 1));
            out.insert(out.end(), count, t.substr(0, star));
        }
        return out;
    }

    // Script frame i is replay frame i + 1: replay frame 0 is the warm-up.
    static ReplayScript Script(const std::vector<std::string>& frames) {
        std::string json = R"({"frames": [{"frame": 0, "tracked": []})";
        for (size_t i = 0; i < frames.size(); ++i) {
            const std::string& f = frames[i];
            json += ", {\"frame\": " + std::to_string(i + 1);
            if (f == "~")
                json += ", \"noState\": true}";
            else if (f == "-")
                json += ", \"tracked\": []}";
            else
                json += ", \"tracked\": [{\"name\": \"" + (f == "_" ? std::string(" ") : f) +
                        "\", \"id\": \"" + std::to_string(i) +
                        "\", \"position\": [0, 0, 0.5], \"rotation\": [-90, 0, 0]}]}";
        }
        return ReplayScript::Parse(json + "]}", "scenario.json");
    }

    std::shared_ptr<TimelineAsset> introAsset;
    LogCapture log;
    Engine engine;
    Scene* scene = nullptr;
    ReplayImageTracker* tracker = nullptr;
    SceneObject* managerObject = nullptr;
    ImageTargetManager* manager = nullptr;
    CameraBackground* background = nullptr;
    std::vector<std::string> journal;
    int frame = 0;

private:
    void Build() {
        scene = &engine.CreateScene("AR_Main", "", -1, /*loaded=*/false);
        auto replay = std::make_unique<ReplayImageTracker>();
        tracker = replay.get();
        ImageTrackerService::Get().Use(std::move(replay));
        managerObject = SceneObject::Create(*scene, "ARCamera");
        manager = managerObject->AddComponent<ImageTargetManager>();
        background = SceneObject::Create(*scene, "Background")->AddComponent<CameraBackground>();
    }

    struct PageSpec {
        std::string name;
        PageOptions options;
        int experiences;
    };
    std::vector<PageSpec> pages_;
};

}  // namespace arbook::testing
