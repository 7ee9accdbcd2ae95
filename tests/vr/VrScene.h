/*
 * Builds what the VR tests share: a small book on disk to load scenes from, and a live scene to
 * step through. VrScene resets the process-wide state first, then makes its objects from the fade
 * to the StereoVRHelper, keeping several of them off until their fields are set. A TargetBook
 * needs a current engine, so it is made after the VrScene; AddManager adds the timeline driver on
 * request. The scene's time moves when Step or StepSeconds is called.
 */
#pragma once
// A VR scene built in code for the frame's tests: a fade overlay, the StereoVRHelper with a mono
// rig and a two-eye rig under one gyroscope-driven head, the gaze reticle and ray, a floating back
// button, and a warning panel. Every process-wide static of the VR frame starts from its default.

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gaze/GazeRaycast.h"
#include "gaze/GazeReticle.h"
#include "gaze/ReticleInteraction.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/XRSettings.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioService.h"
#include "platform/media/WavWriter.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelineAsset.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/ui/Image.h"
#include "shell/ScreenFade.h"
#include "support/ScratchDir.h"
#include "vr/GyroController.h"
#include "vr/JoogleCardboardRig.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRManager.h"
#include "vr/VrBackButtonAnchor.h"
#include "vr/XRHelper.h"

namespace arbook::testing {

// A book of empty scenes to leave for (each holds one object named "<scene> marker"), opened on
// the current engine, and an audio catalogue of the items the VR frame plays. `clips` maps
// addresses to files that are copied into the book's assets/video folder.
class TargetBook {
public:
    // `addresses` maps further addresses to paths in the book (the scenes' own, for instance).
    explicit TargetBook(const std::vector<std::string>& scenes,
                        const std::map<std::string, std::string>& clips = {},
                        const std::map<std::string, std::string>& addresses = {}) {
        // Clip addresses are added after the given ones, so a clip wins over a path under the same
        // address. With neither, the object stays empty and no addressables.json is written.
        nlohmann::json addressed(addresses);
        for (auto& [address, file] : clips) {
            const std::string name = std::filesystem::path(file).filename().string();
            std::filesystem::create_directories(dir / "assets/video");
            // Only the file name is kept, so two addresses for one file share a copy, and the
            // overwrite option lets the second copy succeed. Clips from different folders
            // therefore need different names.
            std::filesystem::copy_file(file, dir / ("assets/video/" + name),
                                       std::filesystem::copy_options::overwrite_existing);
            addressed[address] = "assets/video/" + name;
        }
        if (!addressed.empty()) dir.Write("addressables.json", addressed.dump());
        nlohmann::json list = nlohmann::json::array();
        for (auto& name : scenes) {
            list.push_back("scenes/" + name + ".scene.json");
            // The nested braces make nlohmann build an array holding one object: AR_Main becomes
            // {"objects": [{"name": "AR_Main marker"}]}.
            dir.Write("scenes/" + name + ".scene.json",
                      nlohmann::json{{"objects", {{{"name", name + " marker"}}}}}.dump());
        }
        dir.Write("project.json", nlohmann::json{{"name", "VR test"}, {"scenes", list}}.dump());
        // 9600 interleaved samples in two channels are 4800 per channel, a tenth of a second at
        // 48000 Hz; the items loop it.
        std::vector<float> tone(4800 * 2);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.1f * std::sin(float(i) * 0.05f);
        std::filesystem::create_directories(dir / "audio/clips");
        WavWriter::Write(dir / "audio/clips/tone.wav", tone, 2, 48000);
        const std::string item = R"({"subItems": [{"file": "clips/tone.wav"}], "loop": true})";
        dir.Write("audio/items.json", R"({"items": [)" + ItemWithId("NeptuneAmbience", item) + "," +
                                          ItemWithId("Vortex", item) + "," + ItemWithId("LabAmbiance", item) +
                                          "]}");
        // Every file must be on disk before the book is opened and the audio service reads its
        // catalogue.
        SceneManager::OpenBook(Book::Open(dir.path()));
        Engine::Get().Service<AudioService>().LoadBook(dir.path());
    }
    const std::string& root() const { return dir.path(); }
    int loads() const { return SceneManager::loadsCompleted(); }
    // Gives an empty name while no scene is active, so test loops can compare it without a null
    // check.
    static std::string Active() {
        Scene* s = SceneManager::GetActiveScene();
        return s ? s->name() : "";
    }

private:
    // Drops the opening brace of the shared item and puts a new one with the id before it: Vortex
    // gives {"id": "Vortex", "subItems": ...}. The item must therefore start with a brace and have
    // at least one field.
    static std::string ItemWithId(const std::string& id, const std::string& item) {
        return "{\"id\": \"" + id + "\", " + item.substr(1);
    }
    ScratchDir dir;
};

enum class DisplayMode { Mono, Headset, Mixed };

inline const char* ModeName(DisplayMode m) {
    return m == DisplayMode::Mono ? "Mono" : m == DisplayMode::Headset ? "Headset" : "Mixed";
}

// Puts every static the VR frame keeps back to its default, then sets the display mode as the
// menus would.
inline void ResetVrStatics(DisplayMode mode = DisplayMode::Mono) {
    // Mono sets neither flag, Headset sets stereo alone, and Mixed sets both.
    XRHelper::SetStereoMode(mode != DisplayMode::Mono);
    XRHelper::SetMixedMode(mode == DisplayMode::Mixed);
    StereoVRHelper::transitioning = false;
    // Cleared so that the next StereoVRHelper to wake does not find one from an earlier scene.
    StereoVRHelper::Instance.reset();
    GyroController::correctiveRotation = 0;
    // The density module's hook, as it set itself when the program loaded.
    static const std::function<Vec2()> densityHook = JoogleCardboardRig::screenInches;
    // The first call in the process saves the hook, so a test may replace it only after a reset; a
    // replacement made earlier would be taken for the default.
    JoogleCardboardRig::screenInches = densityHook;
    XRSettings::Reset();
    Input::Reset();
    Screen::Reset();
    DeviceInfo::Reset();
}

// Switching off fade, anchor or reticle leaves that part out, and its pointers in VrScene stay
// null.
struct VrSceneOptions {
    bool fade = true;
    bool anchor = true;
    bool reticle = true;
    bool playInEditor = false;
};

class VrScene {
public:
    static constexpr double kDt = 1.0 / 60.0;

    explicit VrScene(DisplayMode mode = DisplayMode::Mono, VrSceneOptions options = {}) {
        Log::SetStderr(false);
        // Done before any object exists, since components may read these statics as they wake.
        ResetVrStatics(mode);
        engine.CreateScene("VR");
        if (options.fade) {
            SceneObject* overlay = SceneObject::Create("Overlay");
            fadeImage = overlay->AddComponent<Image>();
            fadeImage->set_color(Color(0, 0, 0, 0));
            overlay->SetActive(false);
            SceneObject* f = SceneObject::Create("Fade");
            f->SetActive(false);  // fields first, then Awake
            fade = f->AddComponent<ScreenFade>();
            fade->fade = overlay;
            f->SetActive(true);
        }
        warning = SceneObject::Create("Warning");
        warning->SetActive(false);

        head = SceneObject::Create("Head");
        head->AddComponent<GyroController>();
        mono = SceneObject::Create("MonoCamera", head->transform());
        monoCamera = mono->AddComponent<Camera>();
        stereo = SceneObject::Create("StereoCamera", head->transform());
        // Switched off before the rig is added, so nothing on it wakes before both eye cameras are
        // assigned below.
        stereo->SetActive(false);
        rig = stereo->AddComponent<JoogleCardboardRig>();
        for (int i = 0; i < 2; ++i) {
            SceneObject* eye = SceneObject::Create(i == 0 ? "LeftEye" : "RightEye", stereo->transform());
            eye->transform()->set_localPosition(Vec3(i == 0 ? -0.032f : 0.032f, 0, 0));
            (i == 0 ? leftEye : rightEye) = eye->AddComponent<Camera>();
        }
        rig->leftEyeCamera = leftEye;
        rig->rightEyeCamera = rightEye;

        if (options.reticle) {
            SceneObject* r = SceneObject::Create("GazeReticle");
            reticleVisual = SceneObject::Create("Reticle", r->transform());
            SceneObject* ind = SceneObject::Create("Indicator", reticleVisual->transform());
            ind->AddComponent<Image>();
            reticle = r->AddComponent<GazeReticle>();
            reticle->reticle = reticleVisual;
            reticle->selectionIndicator = ind->GetComponent<Image>();
            reticle->timeToComplete = 0.5f;
            // The ray sits on the head, not on a camera, so the gaze is the same with either rig;
            // it reaches 20 units.
            auto* ray = head->AddComponent<GazeRaycast>();
            ray->cameraTransform = head->transform();
            ray->reticle = reticle;
            ray->dist = 20;
        }
        if (options.anchor) {
            SceneObject* a = SceneObject::Create("BackAnchor");
            // Off until the button, its picture and the numbers are in place, so the anchor wakes
            // with its fields set.
            a->SetActive(false);
            button = SceneObject::Create("BackButton", a->transform());
            button->AddComponent<BoxCollider>()->set_size(Vec3(0.6f, 0.6f, 0.05f));
            button->AddComponent<ReticleInteraction>();
            SceneObject* picture = SceneObject::Create("Picture", button->transform());
            backImage = picture->AddComponent<Image>();
            button->SetActive(false);
            anchor = a->AddComponent<VrBackButtonAnchor>();
            anchor->backImage = backImage;
            anchor->centerOffset = 30;
            anchor->distFromCam = 2;
            anchor->smoothing = 4;
            a->SetActive(true);
        }

        SceneObject* h = SceneObject::Create("StereoVRHelper");
        // Made last, so that both rigs and the warning exist when it wakes.
        h->SetActive(false);
        helper = h->AddComponent<StereoVRHelper>();
        helper->monoCamera = mono;
        helper->stereoCamera = stereo;
        helper->vrWarning = warning;
        helper->playInEditor = options.playInEditor;
        h->SetActive(true);
    }
    // Logging to stderr was switched off for the whole process, so it is given back here.
    ~VrScene() { Log::SetStderr(true); }

    // The scene's driver: a timeline of `timelineSeconds` (none when negative) and a VRManager
    // that returns to "AR_Main".
    VRManager* AddManager(float timeBeforeVO, float timeAfterVO, float timelineSeconds = 1.0f) {
        SceneObject* o = SceneObject::Create("Timeline");
        o->SetActive(false);
        // A negative length leaves the player out altogether, while 0 still gives one with an
        // empty timeline.
        if (timelineSeconds >= 0) {
            auto* player = o->AddComponent<TimelinePlayer>();
            // The timeline must not start by itself as the object wakes.
            player->playOnAwake = false;
            player->set_asset(TimelineAsset::Read(
                nlohmann::json{{"duration", timelineSeconds}, {"tracks", nlohmann::json::array()}},
                "vo.timeline.json", nullptr));
        }
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        manager = o->AddComponent<VRManager>();
        manager->timeBeforeVO = timeBeforeVO;
        manager->timeAfterVO = timeAfterVO;
        o->SetActive(true);
        return manager;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(kDt);
    }
    // Adding 0.5 rounds to the nearest frame, where plain truncation could lose one to
    // floating-point error: 1.1 s gives 66.
    void StepSeconds(double seconds) { Step(int(seconds / kDt + 0.5)); }

    // Declared before the engine, so it is there when the engine starts and is destroyed after it.
    LogCapture log;
    Engine engine;
    ScreenFade* fade = nullptr;
    Image* fadeImage = nullptr;
    SceneObject* warning = nullptr;
    SceneObject* head = nullptr;
    SceneObject* mono = nullptr;
    SceneObject* stereo = nullptr;
    Camera* monoCamera = nullptr;
    JoogleCardboardRig* rig = nullptr;
    Camera* leftEye = nullptr;
    Camera* rightEye = nullptr;
    GazeReticle* reticle = nullptr;
    SceneObject* reticleVisual = nullptr;
    VrBackButtonAnchor* anchor = nullptr;
    SceneObject* button = nullptr;
    Image* backImage = nullptr;
    StereoVRHelper* helper = nullptr;
    // Null until AddManager is called.
    VRManager* manager = nullptr;
};

}  // namespace arbook::testing
