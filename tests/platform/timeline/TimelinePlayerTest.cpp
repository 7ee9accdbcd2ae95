/*
 * Checks that a timeline player moves its clock, fires signals and audio cues, switches objects on
 * and off and writes fields at the right frames. The fixture reads a timeline from JSON, binds it
 * to a small scene and steps the engine; signals, cues and the model's state are appended to one
 * shared trace, which is then compared as a whole, so order counts as much as content. Further
 * tests cover the wrap modes, binding of targets, exact error texts for bad content, and loading
 * through the asset database from files on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/content/AssetDatabase.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/timeline/AudioCues.h"
#include "platform/timeline/TimelinePlayer.h"

using namespace arbook;

namespace {

std::vector<std::string> trace;

std::string Frame() { return "f" + std::to_string(Time::frameCount()); }

// A scene component with an operation for signals and a field for property tracks.
class Probe : public Component {
public:
    float level = 0;
    void Ping(std::string what) { trace.push_back(Frame() + ":" + what); }
};

}  // namespace

// The timeline reaches "Probe.level" and "Ping" by these strings; reading a property whose
// component type is not registered fails, as the UnknownComponentType case shows.
ARBOOK_REGISTER_COMPONENT(Probe, [](auto& t) {
    t.Field("level", &Probe::level);
    t.Method("Ping", &Probe::Ping);
});

namespace {

constexpr double kDt = 0.25;

// Signals at 0, twice at 0.6 (stepped over by one frame), 1.0 and at the very end; an audio cue
// at 0.75; "Model" active from 0.5 to 1.5; Probe.level rising from 0 to 4 over the first second.
const char* kTimeline = R"({
  "duration": 2,
  "tracks": [
    {"type": "activation", "target": "Model", "clips": [{"start": 0.5, "end": 1.5}], "postPlayback": "revert"},
    {"type": "signal", "target": "Manager", "signals": [
      {"time": 0, "method": "Ping", "args": ["start"]},
      {"time": 0.6, "method": "Ping", "args": ["a"]},
      {"time": 0.6, "method": "Ping", "args": ["b"]},
      {"time": 1.0, "method": "Ping", "args": ["mid"]},
      {"time": 2.0, "method": "Ping", "args": ["end"]}]},
    {"type": "audio", "target": "Speaker", "cues": [{"time": 0.75, "item": "Pop"}]},
    {"type": "animation", "target": "Manager",
     "curves": [{"property": "Probe.level", "keys": [[0, 0], [1, 4]]}]}
  ]})";

// The player sits on "Page" with "Model" as its child, while "Manager" and "Speaker" stand beside
// it at the top of the scene, so targets are looked up both below the player and outside it.
class TimelineWorld : public ::testing::Test {
protected:
    TimelineWorld() {
        Log::SetStderr(false);
        trace.clear();
        Scene& scene = engine_.CreateScene("Page");
        auto* playerObject = SceneObject::Create(scene, "Page");
        model_ = SceneObject::Create(scene, "Model", playerObject->transform());
        manager_ = SceneObject::Create(scene, "Manager")->AddComponent<Probe>();
        SceneObject::Create(scene, "Speaker");
        player_ = playerObject->AddComponent<TimelinePlayer>();
        player_->asset = TimelineAsset::Read(nlohmann::json::parse(kTimeline), "intro.timeline.json", nullptr);
        AudioCues::set_handler([](const std::string& id, Object* at) { trace.push_back(Frame() + ":cue " + id + " at " + at->name()); });
    }
    // The handler is static and would outlive the fixture, so it is taken out again here.
    ~TimelineWorld() override { AudioCues::set_handler(nullptr); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_.Step(kDt);
            // Noted after the step, so "model on" follows the signals and cues of the same frame.
            if (model_->activeSelf()) trace.push_back(Frame() + ":model on");
        }
    }

    Engine engine_;
    SceneObject* model_ = nullptr;
    Probe* manager_ = nullptr;
    TimelinePlayer* player_ = nullptr;
    LogCapture log_;
};

using Trace = std::vector<std::string>;

// Frame 3 runs from 0.5 to 0.75 and so takes both signals at 0.6 and the cue at 0.75. The model is
// on from the frame that ends at 0.5 and already off in the one that ends at 1.5: a clip's start
// is included, its end is not.
const Trace kOnePass = {"f1:start", "f2:model on", "f3:a", "f3:b", "f3:cue Pop at Speaker", "f3:model on",
                        "f4:mid", "f4:model on", "f5:model on", "f8:end"};

struct PlayCase {
    const char* name;
    TimelineWrapMode wrap;
    int frames;
    // May be empty, so the test checks it before calling.
    std::function<void(TimelinePlayer&, int frame)> beforeFrame;  // frame about to run
    Trace expected;
};

Trace Concat(Trace a, const Trace& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Uses kOnePass while being built, so it must stay below it: globals in one source file are
// initialized in order of definition. A pass takes 2 / 0.25 = 8 frames, so in the looping case
// frame 9 repeats frame 1.
const PlayCase kPlays[] = {
    {"OnePassFiresEachSignalAndCueOnceAtItsFrame", TimelineWrapMode::Hold, 10, nullptr, kOnePass},
    {"LoopFiresThemAgainInEveryPass", TimelineWrapMode::Loop, 12, nullptr,
     Concat(kOnePass, {"f9:start", "f10:model on", "f11:a", "f11:b", "f11:cue Pop at Speaker", "f11:model on",
                       "f12:mid", "f12:model on"})},
    {"StoppedAndReplayedFiresFromTheStartAgain", TimelineWrapMode::Hold, 6,
     [](TimelinePlayer& p, int frame) {
         if (frame == 4) p.Stop();  // after a, b and the cue; "mid" never comes in this pass
         // The clock starts at 0 again, so frame 5 counts as a first frame and the model comes on
         // in frame 6.
         if (frame == 5) p.Play();
     },
     // Stopping reverts the activation to what it was before Play: on.
     {"f1:start", "f2:model on", "f3:a", "f3:b", "f3:cue Pop at Speaker", "f3:model on", "f4:model on",
      "f5:start", "f6:model on"}},
    {"PausedHoldsItsTimeAndFiresNothing", TimelineWrapMode::Hold, 6,
     [](TimelinePlayer& p, int frame) {
         // The clock stands at 0.25 through frames 2 to 4. Resume carries on from there, so frame
         // 5 ends at 0.5 and switches the model on, three frames later than without the pause.
         if (frame == 2) p.Pause();
         if (frame == 5) p.Resume();
     },
     {"f1:start", "f5:model on", "f6:a", "f6:b", "f6:cue Pop at Speaker", "f6:model on"}},
    {"SeekingFiresNothingBetween", TimelineWrapMode::Hold, 4,
     [](TimelinePlayer& p, int frame) {
         // Jumps from 0.25 over a, b, the cue and "mid". Frame 2 then ends at 1.5, where the model
         // is already off, and frame 4 ends at 2.0.
         if (frame == 2) p.set_time(1.25);
     },
     {"f1:start", "f4:end"}},
};

class Plays : public TimelineWorld, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(Plays, FireAtTheirFrames) {
    const auto& c = GetParam();
    player_->wrapMode = c.wrap;
    player_->Play();
    EXPECT_FALSE(model_->activeSelf());  // time 0 shows at once
    for (int f = 1; f <= c.frames; ++f) {
        if (c.beforeFrame) c.beforeFrame(*player_, f);
        Frames(1);
    }
    EXPECT_EQ(trace, c.expected);
    // A target that is not found logs a warning, so an empty list also shows that the tracks found
    // their objects.
    EXPECT_TRUE(log_.Messages(LogLevel::Warning).empty());
}

INSTANTIATE_TEST_SUITE_P(Timeline, Plays, ::testing::ValuesIn(kPlays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimelineWorld, PlayStartsFromATimeSetWhileStopped) {
    // Play keeps this time: the first frame runs from 0.9 to 1.15 and meets "mid" at 1.0, but not
    // "start".
    player_->set_time(0.9);
    player_->Play();
    Frames(1);
    EXPECT_EQ(trace, (Trace{"f1:mid", "f1:model on"}));
    player_->Stop();
    player_->Play();  // a stop goes back to the start
    EXPECT_DOUBLE_EQ(player_->time(), 0);
}

TEST_F(TimelineWorld, OneLongFrameFiresEverySignalItStepsOverInTimeOrder) {
    player_->Play();
    // Stepped directly, not through Frames, so no "model on" is noted. The cue at 0.75 comes
    // between b and "mid" although its track is listed after the signal track: order goes by time
    // across tracks.
    engine_.Step(1.5);
    EXPECT_EQ(trace, (Trace{"f1:start", "f1:a", "f1:b", "f1:cue Pop at Speaker", "f1:mid"}));
}

struct EndCase {
    const char* name;
    TimelineWrapMode wrap;
    bool playing;
    double time;
    bool modelActive;  // the activation clip ended before the end; "revert" restores it when stopped
};

// Nine frames after Play make 2.25 s, past the duration of 2. Hold stops the clock at 2.0, None
// goes back to 0, and Loop carries the rest over: 2.25 - 2 = 0.25.
const EndCase kEnds[] = {
    {"HoldKeepsTheLastFrameAndStops", TimelineWrapMode::Hold, false, 2.0, false},
    {"NoneStopsAndRevertsActivation", TimelineWrapMode::None, false, 0.0, true},
    {"LoopPlaysOn", TimelineWrapMode::Loop, true, 0.25, false},
};

class Ends : public TimelineWorld, public ::testing::WithParamInterface<EndCase> {};

TEST_P(Ends, FollowTheWrapMode) {
    const auto& c = GetParam();
    player_->wrapMode = c.wrap;
    // Time does not run before Play; if this frame counted, the looping case would end at 0.5.
    Frames(1);
    player_->Play();
    Frames(9);
    EXPECT_EQ(player_->isPlaying(), c.playing);
    EXPECT_DOUBLE_EQ(player_->time(), c.time);
    EXPECT_EQ(model_->activeSelf(), c.modelActive);
}

INSTANTIATE_TEST_SUITE_P(Timeline, Ends, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimelineWorld, PropertyTrackWritesARegisteredField) {
    player_->Play();
    Frames(2);
    EXPECT_FLOAT_EQ(manager_->level, 2);
    Frames(4);
    EXPECT_FLOAT_EQ(manager_->level, 4);  // held after its last key
}

TEST_F(TimelineWorld, PlayerReportsItsAsset) {
    EXPECT_TRUE(player_->hasAsset());
    EXPECT_DOUBLE_EQ(player_->duration(), 2);
    player_->set_asset(nullptr);
    // Without an asset Play has no effect, and the player stays stopped.
    player_->Play();
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_FALSE(player_->hasAsset());
    EXPECT_DOUBLE_EQ(player_->duration(), 0);
}

TEST_F(TimelineWorld, PlayOnAwakeStartsWhenEnabled) {
    auto asset = player_->asset;
    auto* other = SceneObject::Create(*engine_.activeScene(), "Other");
    // Inactive before the player is added, so the asset is in place by the time the component is
    // first enabled.
    other->SetActive(false);
    auto* p = other->AddComponent<TimelinePlayer>();
    p->asset = asset;
    EXPECT_FALSE(p->isPlaying());
    other->SetActive(true);
    EXPECT_TRUE(p->isPlaying());
    other->SetActive(false);  // disabling stops it
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(TimelineWorld, SignalThatStopsItsPlayerEndsThePass) {
    const char* json = R"({"tracks": [{"type": "signal", "target": "Page", "signals": [
        {"time": 0.1, "method": "Stop"}, {"time": 0.2, "method": "Ping", "args": ["never"]}]},
        {"type": "signal", "target": "Manager", "signals": [{"time": 0.2, "method": "Ping", "args": ["never"]}]}]})";
    player_->asset = TimelineAsset::Read(nlohmann::json::parse(json), "stop.timeline.json", nullptr);
    // Switched off so that Frames adds no "model on" lines; the trace has to stay empty.
    model_->SetActive(false);
    player_->Play();
    // The first frame covers 0 to 0.25 and with it the signals at 0.1 and 0.2. Stop at 0.1 takes
    // effect within that frame, so neither "never" fires, on the same track or on the other one.
    Frames(2);
    EXPECT_FALSE(player_->isPlaying());
    EXPECT_TRUE(trace.empty());
}

TEST_F(TimelineWorld, MissingTrackTargetIsNamedOnce) {
    const char* json = R"({"tracks": [{"type": "signal", "target": "Nowhere", "signals": [{"time": 0, "method": "Ping"}]}]})";
    player_->asset = TimelineAsset::Read(nlohmann::json::parse(json), "lost.timeline.json", nullptr);
    player_->Play();
    Frames(2);
    // The missing target is met in two frames but logged once, with the timeline, the track's
    // index and the player's object.
    EXPECT_EQ(log_.Messages(LogLevel::Warning),
              std::vector<std::string>{"Timeline 'lost.timeline.json' track 0: no object 'Nowhere' for 'Page'"});
}

TEST_F(TimelineWorld, BindingByNameOverridesThePath) {
    auto* stand = SceneObject::Create(*engine_.activeScene(), "Stand-in")->AddComponent<Probe>();
    const char* json = R"({"tracks": [{"type": "signal", "name": "host", "target": "Manager",
        "signals": [{"time": 0, "method": "Ping", "args": ["bound"]}]}]})";
    player_->asset = TimelineAsset::Read(nlohmann::json::parse(json), "bind.timeline.json", nullptr);
    // Keyed by the track's "name", not by its target path.
    player_->bindings.push_back({"host", stand->sceneObject()});
    model_->SetActive(false);
    player_->Play();
    Frames(1);
    EXPECT_EQ(trace, Trace{"f1:bound"});
}

// ---- bad content ----

struct BadCase {
    const char* name;
    const char* json;
    const char* error;
};

// Texts are compared in full, so a change of wording in the reader has to be made here too.
// Unknown keys are errors, not ignored, and for keys out of order the path names the later one.
const BadCase kBad[] = {
    {"UnknownTrackType", R"({"tracks": [{"type": "wobble"}]})",
     "bad.timeline.json: $.tracks[0].type: unknown track type \"wobble\" (activation, animation, signal, audio)"},
    {"SignalWithoutOperation", R"({"tracks": [{"type": "signal", "signals": [{"time": 1}]}]})",
     "bad.timeline.json: $.tracks[0].signals[0]: missing \"method\""},
    {"MisspeltKey", R"({"tracks": [{"type": "activation", "target": "M", "clips": [], "postplayback": "leave"}]})",
     "bad.timeline.json: $.tracks[0].postplayback: unknown key \"postplayback\""},
    {"ClipEndingBeforeItStarts", R"({"tracks": [{"type": "activation", "clips": [{"start": 2, "end": 1}]}]})",
     "bad.timeline.json: $.tracks[0].clips[0].end: a clip cannot end before it starts"},
    {"KeysOutOfOrder", R"({"tracks": [{"type": "animation", "curves": [{"property": "localScale.y", "keys": [[1, 0], [0, 1]]}]}]})",
     "bad.timeline.json: $.tracks[0].curves[0].keys[1]: keys must be in time order"},
    {"UnknownChannel", R"({"tracks": [{"type": "animation", "curves": [{"property": "localScale.q", "keys": [[0, 0]]}]}]})",
     "bad.timeline.json: $.tracks[0].curves[0].property: \"localScale\" is animated per component: .x, .y or .z"},
    {"UnknownComponentType", R"({"tracks": [{"type": "animation", "curves": [{"property": "Nothing.level", "keys": [[0, 0]]}]}]})",
     "bad.timeline.json: $.tracks[0].curves[0].property: no component type \"Nothing\""},
    {"CueTimeNotANumber", R"({"tracks": [{"type": "audio", "cues": [{"time": "soon", "item": "Pop"}]}]})",
     "bad.timeline.json: $.tracks[0].cues[0].time: expected a number, got a string"},
};

class BadTimelines : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadTimelines, FailWithOneErrorNamingFileAndPath) {
    try {
        TimelineAsset::Read(nlohmann::json::parse(GetParam().json), "bad.timeline.json", nullptr);
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(Timeline, BadTimelines, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimelineAssetFile, LoadsThroughTheAssetDatabaseWithItsClips) {
    Log::SetStderr(false);
    Engine engine;
    // The process id keeps test runs at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("arbook-timeline-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "anim");
    // The unnamed stream is closed at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(dir / "anim" / "grow.anim.json") << R"({"name": "Grow", "curves": [{"property": "localScale.y", "keys": [[0, 0], [2, 1]]}]})";
    std::ofstream(dir / "intro.timeline.json")
        << R"({"tracks": [{"type": "animation", "target": "", "clips": [{"start": 1, "clip": "anim/grow.anim.json"}]}]})";
    std::ofstream(dir / "broken.timeline.json")
        << R"({"tracks": [{"type": "animation", "clips": [{"start": 0, "clip": "anim/missing.anim.json"}]}]})";
    // Clip paths inside a timeline count from this root, not from the timeline's own folder or the
    // working directory.
    AssetDatabase::Get().set_root(dir.string());
    auto t = AssetDatabase::Get().Load<TimelineAsset>("intro.timeline.json");
    // Neither file gives a length, so the clip's last key at 2 sets its end: 1 + 2 = 3.
    EXPECT_FLOAT_EQ(t->duration(), 3);  // the clip starts at 1 and lasts 2
    EXPECT_EQ(t->tracks()[0].parts[0].clip->name(), "Grow");
    try {
        AssetDatabase::Get().Load<TimelineAsset>("broken.timeline.json");
        // Unlike FAIL, this does not return, so the folder is still removed below.
        ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
        // The error names the timeline that refers to the clip, not the clip file that is absent.
        EXPECT_EQ(e.file(), "broken.timeline.json");
        EXPECT_EQ(e.jsonPath(), "$.tracks[0].clips[0].clip");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
