/*
 * Shows a live device camera in a UI image. Start looks for a camera facing the chosen way and
 * hands its texture to Show, which plays it and sets camAvailable; from then on Update keeps the
 * image's shape and rotation in step with the camera. switchCamera stops the running texture,
 * picks a camera facing the other way and goes through Show again.
 */
#include "tracking/cameraTest.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(cameraTest, [](auto& t) {
    t.Field("background", &cameraTest::background);
    t.Field("fit", &cameraTest::fit);
    t.Field("frontFacing", &cameraTest::frontFacing);
    t.Method("switchCamera", &cameraTest::switchCamera);
});

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }
}  // namespace

void cameraTest::Start() {
    RawImage* image = background.get();
    if (image) defaultBackground = image->texture;
    const auto cameras = WebCamTexture::devices();
    if (cameras.empty()) return;
    for (const WebCamDevice& d : cameras) {
        if (d.isFrontFacing != frontFacing) continue;
        cameraTexture = std::make_shared<WebCamTexture>(d.name, Screen::width(), Screen::height());
        if (image) image->transform()->set_localScale(Vec3(-1, 1, 1));
        break;
    }
    // Without a matching camera camAvailable stays false, so Update leaves the image alone.
    if (!cameraTexture) return;
    Show();
}

// Needs cameraTexture to be set; both callers check it first.
void cameraTest::Show() {
    cameraTexture->Play();
    if (RawImage* image = background.get()) image->texture = std::shared_ptr<Texture>(cameraTexture);
    camAvailable = true;
}

void cameraTest::Update() {
    if (!camAvailable || !cameraTexture) return;
    // Read again each frame, so a change of camera or size is followed. The casts keep the
    // fraction: 1280 by 720 gives 1.78, where integer division would give 1.
    if (AspectRatioFitter* f = fit.get())
        f->set_aspectRatio(static_cast<float>(cameraTexture->width()) /
                           static_cast<float>(cameraTexture->height()));
    // Turns the image against the angle the camera reports: 90 becomes -90 about z.
    if (RawImage* image = background.get())
        image->transform()->set_localEulerAngles(
            Vec3(0, 0, -static_cast<float>(cameraTexture->videoRotationAngle())));
}

void cameraTest::switchCamera() {
    frontFacing = !frontFacing;
    RawImage* image = background.get();
    if (image) defaultBackground = image->texture;
    const auto cameras = WebCamTexture::devices();
    if (cameras.empty()) return;
    // The old camera is stopped before its texture is replaced below.
    if (cameraTexture) cameraTexture->Stop();
    // Points into `cameras`, which must outlive its use after the loop.
    const WebCamDevice* chosen = nullptr;
    float scale = 1;
    // The first camera facing the wanted way wins. With frontFacing now true and a back camera
    // listed before a front one, the first pass logs "False True" and the second picks the front
    // camera with scale -1.
    for (const WebCamDevice& d : cameras) {
        if (frontFacing && d.isFrontFacing) {
            chosen = &d;
            Log::Info("Using front cam");
            scale = -1;
            break;
        }
        if (!frontFacing && !d.isFrontFacing) {
            chosen = &d;
            Log::Info("Using back cam");
            scale = 1;
            break;
        }
        Log::Info(std::string(TrueFalse(d.isFrontFacing)) + " " + TrueFalse(frontFacing));
    }
    if (chosen) {
        cameraTexture = std::make_shared<WebCamTexture>(chosen->name, Screen::width(), Screen::height());
        if (image) image->transform()->set_localScale(Vec3(scale, 1, 1));
    }
    // If no camera matched, an earlier texture is still held here and Show plays it again; null
    // means there has been no camera at all.
    if (!cameraTexture) {
        Log::Info("Cam Texture = null");
        return;
    }
    Show();
}

void cameraTest::OnDisable() {
    if (cameraTexture) cameraTexture->Stop();
}

}  // namespace arbook
