#pragma once
// A field trip's frame built in code (the VR scene of the frame's tests: fade, camera rigs, gaze
// reticle, back button, warning panel) inside a book of empty scenes to leave for, with an audio
// catalogue of every item the trips play: music loops, and one-shots of known lengths. The book
// has a scene named like the frame's ("VR"), so a trip that starts again by reloading its own
// scene finds one.

#include <map>
#include <string>
#include <vector>

#include "experiences/RecordProgressHook.h"
#include "vr/VrScene.h"

namespace arbook::testing {

class TripBook {
public:
    // Seconds of the one-shot items ("Lion", "GuideLion", ...); loops are 2 seconds long.
    static constexpr double kShortSeconds = 0.5;
    static constexpr double kGuideSeconds = 1.5;

    explicit TripBook(const std::vector<std::string>& scenes = {"AR_Main", "VR"}) {
        nlohmann::json list = nlohmann::json::array();
        for (auto& name : scenes) {
            list.push_back("scenes/" + name + ".scene.json");
            dir.Write("scenes/" + name + ".scene.json",
                      nlohmann::json{{"objects", {{{"name", name + " marker"}}}}}.dump());
        }
        dir.Write("project.json", nlohmann::json{{"name", "Trip test"}, {"scenes", list}}.dump());
        Tone("loop.wav", 2.0);
        Tone("short.wav", kShortSeconds);
        Tone("guide.wav", kGuideSeconds);
        nlohmann::json items = nlohmann::json::array();
        for (const char* id :
             {"CaveMusic", "DripLoop", "SafariMusic", "Space", "NeptuneAmbience", "Ambience"})
            items.push_back({{"id", id}, {"loop", true}, {"subItems", {{{"file", "clips/loop.wav"}}}}});
        for (const char* id :
             {"13_Mars_Des", "4_Moon_Des", "Lion", "Zebra", "Targeting", "Targeting2", "Targeting3"})
            items.push_back({{"id", id}, {"subItems", {{{"file", "clips/short.wav"}}}}});
        for (const char* id : {"GuideLion", "GuideZebra"})
            items.push_back({{"id", id}, {"subItems", {{{"file", "clips/guide.wav"}}}}});
        items.push_back({{"id", "DripSingle"},
                         {"spatial", true},
                         {"minDistance", 0.5},
                         {"maxDistance", 20},
                         {"subItems", {{{"file", "clips/short.wav"}}}}});
        dir.Write("audio/items.json", nlohmann::json{{"items", items}}.dump());
        SceneManager::OpenBook(Book::Open(dir.path()));
        Engine::Get().Service<AudioService>().LoadBook(dir.path());
        RecordProgressHook::triggerSave = [this] { ++saves; };
    }
    ~TripBook() { RecordProgressHook::triggerSave = nullptr; }

    std::string path() const { return dir.path(); }
    static std::string Active() { return TargetBook::Active(); }
    int saves = 0;
    ScratchDir dir;

private:
    void Tone(const std::string& name, double seconds) {
        std::vector<float> tone(size_t(48000 * seconds) * 2);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * std::sin(float(i / 2) * 0.06f);
        std::filesystem::create_directories(dir / "audio/clips");
        WavWriter::Write(dir / ("audio/clips/" + name), tone, 2, 48000);
    }
};

// The frame and the book together; the trip's own objects are added by each test.
class TripScene : public VrScene {
public:
    explicit TripScene(DisplayMode mode = DisplayMode::Mono, VrSceneOptions options = {},
                       const std::vector<std::string>& scenes = {"AR_Main", "VR"})
        : VrScene(mode, options), book(scenes) {
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
    }

    // A component added with its fields set before Awake runs, as a scene load does.
    template <class T, class F>
    T* Add(const std::string& name, F&& setFields, Transform* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->SetActive(false);
        T* c = o->AddComponent<T>();
        setFields(*c);
        o->SetActive(true);
        return c;
    }
    // A timeline player of `seconds` with no tracks, not playing on its own.
    TimelinePlayer* Timeline(SceneObject* on, float seconds) {
        auto* player = on->AddComponent<TimelinePlayer>();
        player->playOnAwake = false;
        player->set_asset(
            TimelineAsset::Read(nlohmann::json{{"duration", seconds}, {"tracks", nlohmann::json::array()}},
                                "trip.timeline.json", nullptr));
        return player;
    }
    // The child gazes at the back button until it clicks.
    void ClickBack() {
        ASSERT_TRUE(anchor && anchor->isShowing) << "the back button is not showing";
        ASSERT_TRUE(anchor->reticleInteraction && anchor->reticleInteraction->ClickAction);
        anchor->reticleInteraction->ClickAction();
    }
    // Steps until `done()`, at most `seconds`; the seconds it took, or -1.
    template <class F>
    double StepUntil(F&& done, double seconds) {
        for (int f = 0; f <= int(seconds / kDt); ++f) {
            if (done()) return f * kDt;
            Step();
        }
        return -1;
    }
    double StepUntilActive(const std::string& name, double seconds) {
        return StepUntil([&] { return TripBook::Active() == name; }, seconds);
    }

    TripBook book;
};

}  // namespace arbook::testing
