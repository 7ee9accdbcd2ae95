#pragma once
// A gaze test bench: a camera at the origin, a reticle with its fill indicator, and items in a
// row in front of the camera. Look(name) turns the camera to an item (or "-" to empty sky) for
// the next frames; every item call is journaled with its frame ("A.click@31").

#include <map>
#include <string>
#include <vector>

#include "gaze/GazeRaycast.h"
#include "gaze/GazeReticle.h"
#include "gaze/InteractiveItem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Image.h"

namespace arbook::testing {

class JournalItem : public InteractiveItem {
public:
    std::vector<std::string>* journal = nullptr;
    const int* frame = nullptr;
    int hoverFrames = 0;
    bool resetOnClick = false;

    void Awake() override {}
    void HoveringBehavior() override { ++hoverFrames; }
    void EndHoveringBehavior() override { Note("end"); }
    void ClickedBehavior() override {
        Note("click");
        if (resetOnClick) GazeReticle::instance()->Reset();
    }

private:
    void Note(const char* what) {
        if (journal) journal->push_back(sceneObject()->name() + "." + what + "@" + std::to_string(*frame));
    }
};

class GazeScene {
public:
    static constexpr double kDt = 1.0 / 60.0;
    static constexpr float kFillTime = 0.5f;  // 30 frames

    GazeScene() {
        Log::SetStderr(false);
        engine.CreateScene("Gaze");
        camera = SceneObject::Create("Camera");
        SceneObject* reticleRoot = SceneObject::Create("GazeReticle");
        SceneObject* visible = SceneObject::Create("Reticle", reticleRoot->transform());
        indicator = SceneObject::Create("Indicator", visible->transform())->AddComponent<Image>();
        indicator->set_fillAmount(0);
        reticle = reticleRoot->AddComponent<GazeReticle>();
        reticle->reticle = visible;
        reticle->selectionIndicator = indicator;
        reticle->timeToComplete = kFillTime;
        ray = camera->AddComponent<GazeRaycast>();
        ray->cameraTransform = camera->transform();
        ray->reticle = reticle;
        ray->dist = 20;
    }
    ~GazeScene() { Log::SetStderr(true); }

    // An item (or, without `gaze`, a bare collider) at `x` on a row 5 units ahead.
    SceneObject* Add(const std::string& name, float x, bool gaze = true) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->set_position(Vec3(x, 0, 5));
        o->AddComponent<BoxCollider>();
        if (gaze) {
            auto* item = o->AddComponent<JournalItem>();
            item->journal = &journal;
            item->frame = &frame;
        }
        targets[name] = o;
        return o;
    }
    JournalItem* Item(const std::string& name) { return targets.at(name)->GetComponent<JournalItem>(); }

    void Look(const std::string& name) {
        Vec3 at = name == "-" ? Vec3(0, 10, 0) : targets.at(name)->transform()->position();
        camera->transform()->set_rotation(Quat::LookRotation(at));
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.Step(kDt);
            ++frame;
        }
    }
    // "A*3 - B*2": look at each target for that many frames.
    void Run(const std::string& script) {
        size_t pos = 0;
        while (pos < script.size()) {
            size_t end = script.find(' ', pos);
            std::string token = script.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? script.size() : end + 1;
            if (token.empty()) continue;
            size_t star = token.find('*');
            Look(token.substr(0, star));
            Step(star == std::string::npos ? 1 : std::stoi(token.substr(star + 1)));
        }
    }

    LogCapture log;
    Engine engine;
    SceneObject* camera = nullptr;
    GazeReticle* reticle = nullptr;
    GazeRaycast* ray = nullptr;
    Image* indicator = nullptr;
    std::map<std::string, SceneObject*> targets;
    std::vector<std::string> journal;
    int frame = 0;
};

}  // namespace arbook::testing
