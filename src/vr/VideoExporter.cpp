/*
 * Keeps a recorder's settings loadable from scene data while Record itself only logs an error and
 * ends. Awake publishes the component as Instance and switches its camera off.
 */
#include "vr/VideoExporter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/render/Camera.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VideoExporter, [](auto& t) {
    t.Field("camera", &VideoExporter::camera);
    t.Field("Cubemap", &VideoExporter::Cubemap);
    t.Field("equirect", &VideoExporter::equirect);
    t.Field("videoLength", &VideoExporter::videoLength);
    t.Field("fps", &VideoExporter::fps);
    t.Field("filePath", &VideoExporter::filePath);
    t.Field("videoName", &VideoExporter::videoName);
    t.Field("imageWidth", &VideoExporter::imageWidth);
    t.Field("RecordVideo", &VideoExporter::RecordVideo);
    t.Field("videoPlayer", &VideoExporter::videoPlayer);
    t.Field("recordOnStart", &VideoExporter::recordOnStart);
    // Record returns a routine, so the method offered to scenes wraps it in StartRoutine with this
    // component as its owner.
    t.Method("Record", [](VideoExporter& e) { StartRoutine(&e, e.Record()); });
});

void VideoExporter::Awake() {
    // The last exporter to awake becomes Instance.
    Instance = this;
    if (Camera* c = camera.get()) c->set_enabled(false);
}

Routine VideoExporter::Record() {
    Log::Error(kNotAvailable);
    // The co_await is what makes this function a coroutine.
    co_await EndOfFrame{};
}

}  // namespace arbook
