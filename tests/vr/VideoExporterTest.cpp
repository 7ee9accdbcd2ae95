/*
 * Checks a VideoExporter in a bare scene: switching its object on sets the shared Instance and
 * disables the given camera, and its Record routine logs an error and then ends with the frame.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/routines/RoutineRunner.h"
#include "vr/VideoExporter.h"

using namespace arbook;

namespace {

TEST(VideoExporter, SwitchesItsCameraOffAndSaysRecordingIsNotAvailable) {
    Engine engine;
    engine.CreateScene("Export");
    LogCapture log;
    auto* camera = SceneObject::Create("360 camera")->AddComponent<Camera>();
    SceneObject* o = SceneObject::Create("Exporter");
    // Kept off until the camera is assigned, since the exporter disables it as it wakes.
    o->SetActive(false);
    auto* exporter = o->AddComponent<VideoExporter>();
    exporter->camera = camera;
    o->SetActive(true);
    EXPECT_EQ(VideoExporter::Instance.get(), exporter);
    EXPECT_FALSE(camera->enabled());
    const RoutineHandle recording = StartRoutine(exporter, exporter->Record());
    // Read before any Step: starting a routine runs it at once as far as its first wait.
    EXPECT_EQ(log.Messages(LogLevel::Error),
              std::vector<std::string>{"Recording Not Available on this Platform"});
    EXPECT_TRUE(IsRoutineRunning(exporter, recording)) << "until the end of the frame";
    engine.Step(1.0 / 60);
    EXPECT_FALSE(IsRoutineRunning(exporter, recording));
}

}  // namespace
