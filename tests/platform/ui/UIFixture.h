/*
 * Gives UI tests a running engine on a null render device, with touch input fed in by hand. The
 * constructor sets the process-wide screen, input and graphics state and builds an event system
 * with a touch module and an overlay canvas; the destructor resets that state for the next test.
 * Tests add elements at pixel rectangles and then send touches, each of which steps the engine by
 * one frame. A component that logs events and a pointer module that only moves are there for tests
 * that watch events or need a gaze-like pointer.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullRenderDevice.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/PointerInputModule.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchInputModule.h"

namespace arbook::testing {

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Writes "enter A", "exit A", "select A", "deselect A" into a shared log.
class EventRecorder : public Component,
                      public IPointerEnterHandler,
                      public IPointerExitHandler,
                      public ISelectHandler,
                      public IDeselectHandler {
public:
    // Keeps a reference, not a copy: the vector has to outlive the component.
    explicit EventRecorder(std::vector<std::string>& log) : log_(log) {}
    void OnPointerEnter(PointerEventData&) override { log_.push_back("enter " + sceneObject()->name()); }
    void OnPointerExit(PointerEventData&) override { log_.push_back("exit " + sceneObject()->name()); }
    void OnSelect(BaseEventData&) override { log_.push_back("select " + sceneObject()->name()); }
    void OnDeselect(BaseEventData&) override { log_.push_back("deselect " + sceneObject()->name()); }

private:
    std::vector<std::string>& log_;
};

// A pointer held at a screen position: moves only, no presses (the shape a gaze pointer has).
class HeldPointerModule : public PointerInputModule {
public:
    // Off the screen until a test sets it.
    Vec2 position{-1, -1};
    void Process() override {
        PointerEventData* p = nullptr;
        GetPointerData(0, p, true);
        p->Reset();
        // The raycast takes the position from the event data, so it is set first; ProcessMove then
        // works from the first hit stored in pointerCurrentRaycast.
        p->position = position;
        eventSystem()->RaycastAll(*p, raycastResultCache_);
        p->pointerCurrentRaycast = FindFirstRaycast(raycastResultCache_);
        raycastResultCache_.clear();
        ProcessMove(*p);
    }
};

// A 1000 × 500 screen, an event system with a touch module, and an overlay canvas.
class UIFixture : public ::testing::Test {
protected:
    UIFixture() {
        // The resolution is set before MakeCanvas, because laying out an overlay canvas depends on
        // the screen's size.
        Screen::SetResolution(1000, 500);
        Input::Reset();
        Graphics::SetDevice(device);
        auto* es = SceneObject::Create(scene, "EventSystem");
        eventSystem = es->AddComponent<EventSystem>();
        touch = es->AddComponent<TouchInputModule>();
        canvas = MakeCanvas("Root", RenderMode::ScreenSpaceOverlay);
    }
    ~UIFixture() override {
        Input::Reset();
        Screen::Reset();
        Graphics::SetDevice(nullptr);
    }

    Canvas* MakeCanvas(const char* name, RenderMode mode, Camera* cam = nullptr) {
        auto* o = SceneObject::Create(scene, name);
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->renderMode = mode;
        c->worldCamera = cam;
        // Runs after the mode and camera are set, since the layout depends on them; a test that
        // changes planeDistance later calls it again.
        c->UpdateLayout();
        o->AddComponent<GraphicRaycaster>();
        return c;
    }

    // An element with an image at pixel rectangle `r` of its parent (bottom-left anchored).
    SceneObject* Element(const char* name, SceneObject* parent, Rect r) {
        auto* o = SceneObject::Create(scene, name, parent->transform());
        auto* rt = o->AddComponent<RectTransform>();
        // With anchors and pivot at the bottom left, sizeDelta is the size itself and
        // anchoredPosition the corner: {10, 10, 50, 50} in a parent at (100, 100) covers 110..160
        // on both axes.
        rt->set_anchorMin(Vec2(0));
        rt->set_anchorMax(Vec2(0));
        rt->set_pivot(Vec2(0));
        rt->set_sizeDelta(r.size());
        rt->set_anchoredPosition(r.position());
        o->AddComponent<Image>();
        return o;
    }

    void Touch(Vec2 position, TouchPhase phase) {
        // The type is written with its namespace because inside this class Touch names the method.
        Input::SetTouches({arbook::Touch{0, position, Vec2(0), phase, 1}});
        engine.Step(1.0 / 60);
    }
    void Lift() {
        Input::SetTouches({});
        engine.Step(1.0 / 60);
    }
    // Takes four frames: press, hold or move, release, then one with no touches at all.
    void Tap(Vec2 down, Vec2 up) {
        Touch(down, TouchPhase::Began);
        Touch(up, up == down ? TouchPhase::Stationary : TouchPhase::Moved);
        Touch(up, TouchPhase::Ended);
        Lift();
    }

    std::vector<std::string> log;  // outlives the engine, whose teardown may still send events
    std::shared_ptr<NullRenderDevice> device = std::make_shared<NullRenderDevice>();
    Engine engine;
    // Has to stay below engine, because members are initialised in the order they are declared.
    Scene& scene = engine.CreateScene("UI");
    EventSystem* eventSystem = nullptr;
    TouchInputModule* touch = nullptr;
    Canvas* canvas = nullptr;
};

}  // namespace arbook::testing
