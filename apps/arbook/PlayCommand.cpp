// arbook play BOOK: runs a book headless for a number of deterministic frames.
//
// Options that later backends need (--tracker, --camera, --audio-out, --record, --cloud,
// --window, --no-render ...) go in AddPlayOptions and hook into the PlaySession: before the first
// frame (set a backend up), before and after each frame (feed or record), and at the end.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "VrPlay.h"
#include "DataFolder.h"
#include "InputScript.h"
#include "OptionChecks.h"
#include "platform/content/Book.h"
#include "platform/content/ContentError.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/MouseTouch.h"
#include "platform/core/PinchDrag.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/media/AudioService.h"
#include "platform/media/record/RecordOptions.h"
#include "platform/media/video/VideoService.h"
#include "platform/media/record/RenderOutput.h"
#include "platform/render/gles/GlesError.h"
#include "platform/cloud/CloudApp.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/Permissions.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/TrackerBackends.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerEventData.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace arbook::cli {

namespace {

// Counts the errors for the summary and keeps the last warning or error, which explains a
// scripted step that finds nothing to act on (a sign-in that failed leaves no child to pick).
class ProblemWatch : public LogSink {
public:
    // Keeps the newest entry that is not Info, with its frame in front, as in "frame 12: sign-in
    // failed". An error both counts and replaces the text; a warning only replaces it.
    void Write(const LogEntry& e) override {
        std::lock_guard lock(mutex_);
        if (e.level == LogLevel::Error) ++errors_;
        if (e.level != LogLevel::Info) last_ = "frame " + std::to_string(e.frame) + ": " + e.message;
    }
    int errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // Returns a copy made under the lock, so the caller's text stays whole while another thread
    // logs a new problem.
    std::string last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    mutable std::mutex mutex_;  // cloud and loader threads log too
    int errors_ = 0;
    std::string last_;
};

// CLI11 writes the parsed options straight into these fields, so the session must stay at one
// address from AddPlayOptions until RunPlay ends. An empty string or a 0 means the option was not
// given.
struct PlaySession {
    // Options.
    std::string bookPath;
    std::string scene;
    // AboveZero refuses a 0 on the command line, so 0 here can only mean "not given": 300 frames
    // headless, no limit in a window.
    long frames = 0;
    double seconds = 0;
    // Also sets the frame rate of a recording: 1/60 gives 60 frames a second.
    double dt = 1.0 / 60.0;
    std::string inputPath;
    std::string logPath;
    std::string dataDir;
    std::string size = "1280x720";
    std::string tracker;
    std::string camera;
    std::string intrinsics;
    std::string audioOut;
    bool noRender = false;
    bool window = false;
    double fps = 0;  // --window's rate; 0: the display's
    PinchDrag pinch;  // Ctrl + drag in the window: two fingers
    MouseTouch mouse;  // the window's left button: one finger
    std::string record;
    std::vector<std::string> screenshots;
    std::string cloud;
    std::string deviceModel;
    std::string dpi;
    std::string permissions;
    bool verbose = false;
    VrPlayOptions vr;

    // Run state.
    std::shared_ptr<Book> book;
    // The session outlives RunPlay's local render output, so RunPlay resets the engine itself
    // before it returns. A new early return after the engine is made must do the same, or the
    // engine's objects would release GPU resources into an output that is gone.
    std::unique_ptr<Engine> engine;
    // Keyed by frame number; the run counts its frames from 1.
    std::map<long, FrameInput> input;
    long framesRun = 0;
    int scenesLoaded = 0;
    std::shared_ptr<ProblemWatch> problems = std::make_shared<ProblemWatch>();

    // Hooks for options; a hook that throws ends the run with exit 1 and its message.
    std::vector<std::function<void(PlaySession&)>> beforeFirstFrame;
    // Runs before the frame's scripted input is applied, so a hook here acts ahead of the script.
    std::vector<std::function<void(PlaySession&, long frame)>> beforeFrame;
    // Runs once the render output has handled the frame, and also for the frame in which the
    // window was closed.
    std::vector<std::function<void(PlaySession&, long frame)>> afterFrame;
    // Runs while the engine is still alive and before the output is finished; skipped when the run
    // ends in an exception.
    std::vector<std::function<void(PlaySession&)>> atEnd;
};


// Values are checked while the command line is parsed, so RunPlay can divide by `dt` without
// testing it. The option pointers kept here exist to tie options together: --seconds excludes
// --frames, and --no-render excludes the window, recording and screenshots.
void AddPlayOptions(CLI::App& app, PlaySession& s) {
    app.add_option("book", s.bookPath, "Book folder (with project.json)")->required();
    app.add_option("--scene", s.scene, "Scene to start in (name or path); default: the book's start scene");
    auto* frames = app.add_option("--frames", s.frames, "Frames to run (default 300)")->check(AboveZero());
    app.add_option("--seconds", s.seconds, "Seconds of engine time to run")->check(AboveZero())->excludes(frames);
    app.add_option("--dt", s.dt, "Fixed frame time in seconds (default 1/60)")->check(AboveZero());
    app.add_option("--input", s.inputPath, "JSON script of per-frame input (touches, gyroscope, focus, pause)");
    app.add_option("--log", s.logPath, "Write the log as JSON lines to this file");
    app.add_option("--data", s.dataDir, "The app's data folder (default: " + DataFolderDefaultText() + ")");
    app.add_option("--size", s.size, "Screen size WxH (default 1280x720)");
    app.add_option("--tracker", s.tracker, "Image tracker: replay (sees nothing, the default), replay:FILE (a replay script) or opencv")
        ->check(OneOf({"replay", "opencv"}, {"replay:"}, "replay, replay:FILE or opencv"));
    // There are no whole words here, only prefixes: "device:0" and "/dev/video0" pass, while a
    // bare "device:" is refused because nothing follows it.
    app.add_option("--camera", s.camera,
                   "Camera source for the tracker: synthetic:PATH.json, video:FILE, images:DIR, device:N or /dev/videoN")
        ->check(OneOf({}, {"synthetic:", "video:", "images:", "device:", "/dev/video"},
                      "synthetic:PATH.json, video:FILE, images:DIR, device:N or /dev/videoN"));
    app.add_option("--intrinsics", s.intrinsics, "OpenCV calibration file (YAML) for the camera");
    app.add_option("--audio-out", s.audioOut, "Write the audio mix to this WAV file");
    auto* noRender = app.add_flag("--no-render", s.noRender, "Draw nothing (the null render device)");
    auto* window =
        app.add_flag("--window", s.window,
                     "Draw into a window (needs a display) on the wall clock: click to tap, drag to look around or scroll, "
                     "the wheel scrolls, Ctrl + drag to pinch")
            ->excludes(noRender);
    app.add_option("--fps", s.fps, "Frames a second in --window (default: the display's rate)")
        ->check(AboveZero())
        ->needs(window);
    app.add_option("--record", s.record, "Record every frame: FILE.mp4, or DIR/ for numbered PNG frames")->excludes(noRender);
    app.add_option("--screenshot-at", s.screenshots, "Write one frame: FRAME:FILE.png (repeatable)")->excludes(noRender);
    app.add_option("--cloud", s.cloud, "Cloud backend: local (the default store), local:PATH or rest")
        ->check(OneOf({"local", "rest"}, {"local:"}, "local, local:PATH or rest"));
    app.add_option("--device-model", s.deviceModel, "The phone model the device reports");
    app.add_option("--dpi", s.dpi, "The display metrics' density: DPI, or XDPIxYDPI");
    app.add_option("--permissions", s.permissions,
                   "What the user answers to permission requests: camera=deny+grant,storage=grant (deny, grant, ask; "
                   "default: all granted)");
    app.add_flag("--verbose", s.verbose, "Print information lines on stderr too");
    s.vr.AddOptions(app);
}


// A finger on the centre of each tapped element: down now, held, and lifted kTapFrames later, so
// the button shows its pressed state as a child's tap would.
constexpr long kTapFrames = 8;
// Touches still to come, by frame number: ScheduleTap files them and ApplyInput takes them out.
// The map is static and so outlasts a run, which is why RunPlay clears it before starting.
std::map<long, std::vector<Touch>>& TapTouches() {
    static std::map<long, std::vector<Touch>> touches;
    return touches;
}

// Files the whole tap at once, from press to lift. The position is fixed now, so an element that
// moves during the tap is not followed. A missing element, or one on another kind of canvas,
// throws, which ends the run.
void ScheduleTap(PlaySession& s, long frame, const std::string& path, int finger) {
    // Brings the layout up to date first, so that the corners read below are those of the current
    // frame.
    Canvas::ForceUpdateCanvases();
    SceneObject* o = s.engine->Find(path);
    RectTransform* rt = o ? o->GetComponent<RectTransform>() : nullptr;
    Canvas* canvas = o ? o->GetComponentInParent<Canvas>() : nullptr;
    if (!rt || !canvas || canvas->rootCanvas()->effectiveRenderMode() != RenderMode::ScreenSpaceOverlay)
        throw std::runtime_error("frame " + std::to_string(frame) + ": no active element '" + path +
                                 "' on a screen overlay canvas to tap");
    const auto corners = rt->GetWorldCorners();
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 200) and (300,
    // 260) give (200, 230). On an overlay canvas this serves directly as the touch position.
    const Vec2 centre = (Vec2(corners[0]) + Vec2(corners[2])) * 0.5f;
    // A tap at frame 20 begins at 20, is held from 21 to 27 and ends at 28: nine touches, one for
    // each frame.
    for (long f = 0; f <= kTapFrames; ++f) {
        const TouchPhase phase = f == 0 ? TouchPhase::Began : f == kTapFrames ? TouchPhase::Ended : TouchPhase::Stationary;
        TapTouches()[frame + f].push_back(Touch{finger, centre, Vec2(0), phase, 1});
    }
}

// Must run before the engine's step, so that the frame sees its own input. Touches are set first,
// then permissions, gyroscope, wait, typed texts, button presses, focus and pause. A step that
// finds no target throws, and RunPlay reports it together with the last logged problem.
void ApplyInput(PlaySession& s, long frame) {
    auto it = s.input.find(frame);
    std::vector<Touch> taps;
    // Takes out the touches of taps begun on earlier frames. Erasing the entry matters: the second
    // lookup below must find only what this frame adds.
    if (auto t = TapTouches().find(frame); t != TapTouches().end()) {
        taps = std::move(t->second);
        TapTouches().erase(t);
    }
    // Frames without a script entry still set the touches, even to an empty list, because a touch
    // lasts one frame only. Taps in progress and the window's mouse go on here too.
    if (it == s.input.end()) {
        if (s.window) {
            s.pinch.Apply(taps);
            s.mouse.Apply(taps);
        }
        Input::SetTouches(std::move(taps));
        return;
    }
    const FrameInput& in = it->second;
    // Each element gets its own finger: three taps in one entry use ids 10, 11 and 12.
    for (size_t i = 0; i < in.tapped.size(); ++i) ScheduleTap(s, frame, in.tapped[i], 10 + int(i));
    // ScheduleTap has just filed the Began touches under this same frame, so the map is read
    // again; otherwise those taps would start without their first touch.
    if (auto t = TapTouches().find(frame); t != TapTouches().end()) {
        taps.insert(taps.end(), t->second.begin(), t->second.end());
        TapTouches().erase(t);
    }
    std::vector<Touch> touches = in.touches;
    touches.insert(touches.end(), taps.begin(), taps.end());
    if (s.window) {
        s.pinch.Apply(touches);
        s.mouse.Apply(touches);
    }
    Input::SetTouches(std::move(touches));
    // Applied before the buttons are pressed, so a press that asks for a permission on this frame
    // meets the new answer. An empty text keeps the earlier answers.
    if (!in.permissions.empty())
        if (std::string error = Permissions::ApplyScript(in.permissions); !error.empty())
            throw std::runtime_error("frame " + std::to_string(frame) + ": permissions: " + error);
    if (in.hasGyro) Input::SetGyroAttitude(in.gyro);
    // Blocks this thread while the engine stands still. Headless, the next step is still `dt`
    // long, so the wait does not move engine time.
    if (in.waitSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(in.waitSeconds));
    // All fields are filled before any button is pressed, so one entry can complete a form and
    // submit it.
    for (auto& [path, text] : in.typed) {
        SceneObject* o = s.engine->Find(path);
        InputField* field = o ? o->GetComponent<InputField>() : nullptr;
        if (!field) throw std::runtime_error("frame " + std::to_string(frame) + ": no active input field '" + path + "'");
        field->set_text(text);
    }
    // Each path is looked up only when its turn comes, since an earlier press may have shown,
    // hidden or replaced objects.
    for (auto& path : in.pressed) {
        SceneObject* o = s.engine->Find(path);
        Button* button = o ? o->GetComponent<Button>() : nullptr;
        if (!button) throw std::runtime_error("frame " + std::to_string(frame) + ": no active button '" + path + "'");
        BaseEventData submit(nullptr);
        button->OnSubmit(submit);  // a submit presses the button as a click does
    }
    // -1 leaves the state alone, 1 sets it and 0 clears it. Focus is raised before pause when an
    // entry has both.
    if (in.focus >= 0) s.engine->SetApplicationFocus(in.focus == 1);
    if (in.pause >= 0) s.engine->SetApplicationPause(in.pause == 1);
}

// Frames of a window: each waits for its turn at the rate, and the engine steps by the wall time
// that really passed (at most kMaxWallStep, so a stall in a debugger does not fling the scene on).
class WallClockPace {
public:
    // A rate of 0 gives a zero period. RunPlay builds the object that way for a headless run and
    // then never calls Next.
    explicit WallClockPace(double rate) : period_(rate > 0 ? 1.0 / rate : 0) {}

    // The first call has no earlier frame to measure from, so it returns the nominal period
    // without sleeping; at 50 frames a second that is 0.02. Later calls sleep until the frame is
    // due and return the measured time since the last call.
    double Next() {
        using namespace std::chrono;
        constexpr double kMaxWallStep = 0.1;
        if (!started_) {
            started_ = true;
            last_ = steady_clock::now();
            next_ = last_ + Period();
            return period_;
        }
        std::this_thread::sleep_until(next_);
        const auto now = steady_clock::now();
        const double dt = duration<double>(now - last_).count();
        last_ = now;
        next_ += Period();
        // With a 20 ms period, a frame due at 100 ms that starts at 150 moves `next_` to 120,
        // already past, so the next one is due at 170.
        if (now > next_) next_ = now + Period();  // behind: carry on from now, don't rush to catch up
        // After a stall of 2 s the engine steps 0.1 s; `last_` has already moved to now, so the
        // rest is dropped and not made up later.
        return std::min(dt, kMaxWallStep);
    }

private:
    // Converts the fractional seconds to the clock's own ticks, which adding to its time points
    // requires.
    std::chrono::steady_clock::duration Period() const {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(period_));
    }
    double period_;
    bool started_ = false;
    // Both hold a meaningful time only once `started_` is set: `last_` is when the previous frame
    // began, `next_` the earliest start of the coming one.
    std::chrono::steady_clock::time_point last_, next_;
};

// Checks the options and opens the book, resets the process-wide state, starts the render output
// and then the engine, loads the start scene, and runs the frames. Malformed option values return
// the usage code; a book, script, backend or frame that fails returns the bad-input code. The
// order matters: settings follow the resets that would wipe them, and the engine comes after the
// output it draws into.
int RunPlay(PlaySession& s) {
    int w = 0, h = 0;
    if (std::sscanf(s.size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "arbook play: --size expects WxH, got '%s'\n", s.size.c_str());
        return kExitUsage;
    }
    try {
        s.book = Book::Open(s.bookPath);
        if (!s.inputPath.empty()) {
            // The script is read once and used twice: ReadHead takes the VR part, ParseInputScript
            // the entries by frame.
            const json script = ReadJsonFile(s.inputPath, s.inputPath);
            s.vr.ReadHead(script, s.inputPath);
            s.input = ParseInputScript(script, s.inputPath);
        }
    } catch (const ContentError& e) {
        std::fprintf(stderr, "arbook play: %s\n", e.what());
        return kExitBadInput;
    }
    // Without --scene the start scene is later taken from this list by index, so an empty list has
    // to stop here.
    if (s.book->scenes().empty() && s.scene.empty()) {
        std::fprintf(stderr, "arbook play: %s has no scenes in its build list\n", s.bookPath.c_str());
        return kExitBadInput;
    }

    Log::SetStderr(true, s.verbose ? LogLevel::Info : LogLevel::Warning);
    std::vector<int> sinks;
    if (!s.logPath.empty()) {
        // The folder must exist before the sink opens its file. A bare file name has an empty
        // parent and needs none.
        if (auto parent = fs::path(s.logPath).parent_path(); !parent.empty()) fs::create_directories(parent);
        sinks.push_back(Log::AddSink(std::make_shared<JsonLinesLogSink>(s.logPath)));
    }
    sinks.push_back(Log::AddSink(s.problems));
    // Takes the sinks off the shared log on every return path. It is declared before the render
    // output and therefore destroyed after it, so messages logged while the output closes still
    // reach the file.
    struct SinkGuard {
        std::vector<int>& ids;
        ~SinkGuard() {
            for (int id : ids) Log::RemoveSink(id);
        }
    } sinkGuard{sinks};

    // These states belong to the process, not the session. They are reset before anything below
    // sets them, so a run starts from the defaults.
    Application::Reset();
    Input::Reset();
    Screen::Reset();
    Screen::SetResolution(w, h);
    Application::set_persistentDataPath(s.dataDir.empty() ? DefaultDataFolder() : s.dataDir);
    Application::set_streamingAssetsPath(s.book->packagedPath());
    // The cloud and the device: the book's settings, then the environment, then the command line.
    CloudSettings cloud;
    cloud.ApplyBookSettings(s.book->settings());
    cloud.ApplyEnvironment();
    if (!s.cloud.empty())
        if (std::string error = cloud.SetBackend(s.cloud); !error.empty()) {
            std::fprintf(stderr, "arbook play: --cloud: %s\n", error.c_str());
            return kExitUsage;
        }
    CloudSettings::set_current(cloud);
    DeviceInfo::Reset();
    Permissions::Reset();
    TapTouches().clear();
    if (!s.permissions.empty())
        if (std::string error = Permissions::ApplyScript(s.permissions); !error.empty()) {
            std::fprintf(stderr, "arbook play: --permissions: %s\n", error.c_str());
            return kExitUsage;
        }
    DeviceInfo::ApplySettings(s.book->settings());
    if (!s.deviceModel.empty()) DeviceInfo::set_deviceModel(s.deviceModel);
    if (!s.dpi.empty())
        if (std::string error = DeviceInfo::SetDisplayDensity(s.dpi); !error.empty()) {
            std::fprintf(stderr, "arbook play: --dpi: %s\n", error.c_str());
            return kExitUsage;
        }

    if (std::string problem = s.vr.Apply(s.book->settings()); !problem.empty()) {
        std::fprintf(stderr, "arbook play: %s/project.json: %s\n", s.bookPath.c_str(), problem.c_str());
        return kExitBadInput;
    }

    // Rounds up, so 1 s at a `dt` of 0.3 takes 4 frames. The 1e-9 absorbs division noise:
    // 60.0000000001 stays 60 and does not become 61.
    long frames = s.seconds > 0 ? static_cast<long>(std::ceil(s.seconds / s.dt - 1e-9)) : (s.frames > 0 ? s.frames : 300);

    // The render output outlives the engine: the engine's objects release their GPU resources
    // into it when they go.
    RenderOutputOptions ro;
    ro.noRender = s.noRender;
    ro.window = s.window;
    ro.windowRate = s.fps;
    ro.width = w;
    ro.height = h;
    ro.record.target = s.record;
    std::unique_ptr<RenderOutput> output;
    try {
        for (auto& shot : s.screenshots) ro.record.screenshots.push_back(RecordOptions::ParseScreenshot(shot));
        // A `dt` of 4 s would round to 0 frames a second, so the rate is held to at least 1.
        ro.record.fps = std::max(1, static_cast<int>(std::lround(1.0 / s.dt)));
        ro.record.audioRate = OfflineAudioOutput::kDefaultSampleRate;  // the mix's, heard as the track
        // In a window without --frames the total is not settled yet, as the window's rate is known
        // only after Start; 0 is passed in its place.
        ro.record.totalFrames = s.window && s.frames <= 0 ? 0 : static_cast<int>(frames);
        output = RenderOutput::Start(ro);
    } catch (const GlesError& e) {
        std::fprintf(stderr, "arbook play: %s\n", e.what());  // no display, no GPU context
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "arbook play: %s\n", e.what());
        return kExitUsage;
    }
    // A window runs on the wall clock at its rate, until it is closed unless told how long.
    const double windowRate = output->windowRate();
    // The window's rate replaces `dt` in the count: 10 s at 144 frames a second is 1440 frames,
    // not the 600 that 1/60 would give. With neither option the limit is out of reach, and closing
    // the window or a quit ends the run.
    if (windowRate > 0) {
        if (s.seconds > 0) frames = static_cast<long>(std::ceil(s.seconds * windowRate - 1e-9));
        else if (s.frames <= 0) frames = std::numeric_limits<long>::max();
    }
    WallClockPace pace(windowRate);

    s.engine = std::make_unique<Engine>();
    output->Attach(*s.engine);
    s.vr.Start(*s.engine);
    // A window plays videos on the wall clock; headless runs stay frame-exact on the engine's.
    VideoService::set_clock(s.window ? VideoClock::Wall : VideoClock::Engine);
    // Either option alone is enough; the other falls back to "replay" or "none". With neither
    // given, nothing is installed here.
    if (!s.tracker.empty() || !s.camera.empty()) {
        std::string error;
        if (!TrackerBackends::Install(*s.engine, s.tracker.empty() ? "replay" : s.tracker, s.camera.empty() ? "none" : s.camera,
                                      s.intrinsics, error)) {
            std::fprintf(stderr, "arbook play: --tracker/--camera: %s\n", error.c_str());
            s.engine.reset();
            return kExitBadInput;
        }
    }
    auto& audio = s.engine->Service<AudioService>();
    if (!audio.LoadBook(s.book->root())) {
        std::fprintf(stderr, "arbook play: the book's audio catalogue did not load (see the log)\n");
        s.engine.reset();
        return kExitBadInput;
    }
    if (!s.audioOut.empty() && !AudioService::UseAudioOutFile(*s.engine, s.audioOut)) {
        std::fprintf(stderr, "arbook play: --audio-out %s cannot be written\n", s.audioOut.c_str());
        s.engine.reset();
        return kExitBadInput;
    }
    // The book is opened and the listeners are added before the first load, so the start scene is
    // counted and logged like later ones.
    SceneManager::OpenBook(s.book);
    SceneManager::AddSceneLoadedListener([&s](Scene& scene, LoadSceneMode) {
        ++s.scenesLoaded;
        Log::Info("Scene loaded: " + scene.name());
    });
    SceneManager::AddSceneUnloadedListener([](const UnloadedScene& scene) { Log::Info("Scene unloaded: " + scene.name); });

    const std::string start = s.scene.empty() ? s.book->scenes()[s.book->startScene()].name : s.scene;
    if (!SceneManager::LoadScene(start)) {
        std::fprintf(stderr, "arbook play: the scene '%s' did not load (see the log)\n", start.c_str());
        s.engine.reset();
        return kExitBadInput;
    }

    try {
        for (auto& hook : s.beforeFirstFrame) hook(s);
        // A quit is noticed between frames: the frame that asks for it still completes, with its
        // output and its afterFrame hooks.
        for (long f = 1; f <= frames && !Application::quitRequested(); ++f) {
            for (auto& hook : s.beforeFrame) hook(s, f);
            ApplyInput(s, f);
            // Headless frames all step by the same `dt`, which keeps a run repeatable; only a
            // window steps by measured time.
            s.engine->Step(windowRate > 0 ? pace.Next() : s.dt);
            ++s.framesRun;
            output->AfterFrame(f);
            for (auto& hook : s.afterFrame) hook(s, f);
            if (!output->windowOpen()) break;
        }
        // Hooks and Finish stay inside the try, so a failure while completing the output also ends
        // with an error message and exit code.
        for (auto& hook : s.atEnd) hook(s);
        output->Finish();
    } catch (const std::exception& e) {
        const std::string last = s.problems->last();
        const std::string why = last.empty() ? "" : " (the last warning, at " + last + ")";
        std::fprintf(stderr, "arbook play: %s%s\n", e.what(), why.c_str());
        s.engine.reset();
        return kExitBadInput;
    }
    const double seconds = Time::timeAsDouble();
    CloudApp::DestroyAll();  // local writes still queued finish first
    s.engine.reset();
    std::printf("play: %ld frames (%.2f s) of %s, %d scene(s) loaded, %d error(s) logged%s\n", s.framesRun, seconds,
                s.book->name().c_str(), s.scenesLoaded, s.problems->errors(), Application::quitRequested() ? ", quit requested" : "");
    // Logged errors appear in the summary but do not change the exit code.
    return kExitOk;
}

// Constructed at namespace scope, so the command is registered before main runs. The returned
// closure shares ownership of the session, which keeps the fields bound to the options alive
// through parsing and the run.
const CommandRegistrar registrar("play", [](CLI::App& app) -> std::function<int()> {
    app.description("Run a book headless for a number of fixed-dt frames and print a summary");
    auto session = std::make_shared<PlaySession>();
    AddPlayOptions(app, *session);
    return [session] { return RunPlay(*session); };
});

}  // namespace

}  // namespace arbook::cli
