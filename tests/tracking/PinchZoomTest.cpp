/*
 * Feeds fixed touches to a PinchZoom for some frames and checks both its fractional zoom and the
 * whole step set on the device camera. The touches stay the same throughout, so each frame applies
 * the same change in finger distance again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/tracker/ImageTrackerService.h"
#include "tracking/PinchZoom.h"

namespace arbook {
namespace {

// The phase follows from the movement: a zero delta makes the finger stationary, anything else
// makes it moved.
Touch Finger(int id, Vec2 at, Vec2 moved) {
    Touch t;
    t.fingerId = id;
    t.position = at;
    t.deltaPosition = moved;
    t.phase = moved == Vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
    return t;
}

struct PinchCase {
    const char* name;
    float startZoom;
    std::vector<Touch> touches;  // every frame
    int frames;
    float zoom;  // CurrentCameraZoom afterwards
    int step;    // the device camera's zoom step
};

class Pinch : public ::testing::TestWithParam<PinchCase> {};

TEST_P(Pinch, ZoomsTheDeviceCameraByTheChangeInFingerDistanceWithinItsSteps) {
    const PinchCase& c = GetParam();
    Engine engine;
    engine.CreateScene("AR");
    // Touch input and the camera service are shared by all cases, so each one clears the input and
    // sets the camera's zoom before it starts.
    Input::Reset();
    CameraDevice& camera = ImageTrackerService::Get().camera();
    camera.SetZoom(static_cast<int>(c.startZoom));
    auto* pinch = SceneObject::Create("Pinch")->AddComponent<PinchZoom>();
    pinch->CurrentCameraZoom = c.startZoom;
    Input::SetTouches(c.touches);
    for (int i = 0; i < c.frames; ++i) engine.Step(1.0 / 60);
    Input::Reset();
    EXPECT_FLOAT_EQ(pinch->CurrentCameraZoom, c.zoom);
    EXPECT_EQ(camera.zoom(), c.step);
}

// Fingers 200 px apart, each moving 10 px outwards a frame: the distance grows 20 px a frame,
// 1 zoom step at the default speed of 0.05.
const std::vector<Touch> kSpread = {Finger(0, {500, 300}, {-10, 0}), Finger(1, {700, 300}, {10, 0})};
// The distance shrinks from 220 to 200 px a frame, so the zoom falls by 1 each time: from 10, four
// frames give 6.
const std::vector<Touch> kNarrow = {Finger(0, {500, 300}, {10, 0}), Finger(1, {700, 300}, {-10, 0})};

// In the fraction case one finger moves 3 px, which is 0.15 a frame and 0.75 after five. The
// component keeps that fraction while the camera stays at step 0, so the value is cut down, not
// rounded. From 28, ten spreading frames would reach 38 without the upper limit, and from 2, ten
// narrowing frames would reach -8 without the lower one.
INSTANTIATE_TEST_SUITE_P(
    Gestures, Pinch,
    ::testing::Values(PinchCase{"SpreadZoomsIn", 0, kSpread, 5, 5, 5},
                      PinchCase{"HalfStepsKeepTheirFraction",
                                0,
                                {Finger(0, {500, 300}, {-3, 0}), Finger(1, {700, 300}, {0, 0})},
                                5,
                                0.75f,
                                0},
                      PinchCase{"NarrowZoomsOut", 10, kNarrow, 4, 6, 6},
                      PinchCase{"NarrowingStopsAtZero", 2, kNarrow, 10, 0, 0},
                      PinchCase{"SpreadingStopsAtTheCamerasMaximum", 28, kSpread, 10,
                                float(CameraDevice::kDigitalMaxZoom), CameraDevice::kDigitalMaxZoom},
                      PinchCase{"OneFingerDoesNothing", 4, {Finger(0, {500, 300}, {-10, 0})}, 5, 4, 4},
                      PinchCase{"ThreeFingersDoNothing",
                                4,
                                {Finger(0, {500, 300}, {-10, 0}), Finger(1, {700, 300}, {10, 0}),
                                 Finger(2, {600, 500}, {0, 10})},
                                5,
                                4,
                                4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace arbook
