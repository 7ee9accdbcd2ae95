#pragma once
// A live image from one of the device's cameras, as a texture a material or UI image can show.
// On this host the cameras are the V4L2 capture devices; where there are none, the AR camera's own
// source (the synthetic camera of a headless run, a video file) stands for the one camera. While
// playing, the newest frame is taken once a frame, in the engine's input phase.

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/render/Texture2D.h"
#include "platform/tracker/CameraSource.h"
#include "platform/tracker/WebCamDevice.h"

namespace arbook {

class WebCamTexture final : public Texture {
public:
    // The cameras of this host, in device order.
    static std::vector<WebCamDevice> devices();

    // The named camera (the first one when the name is empty), asking for frames of about the
    // given size; the camera decides the size it delivers.
    WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight);
    ~WebCamTexture() override;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    const std::string& deviceName() const { return deviceName_; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }
    // The size of the frames, 16 x 16 until the first one arrives.
    int width() const override { return pixels_.width(); }
    int height() const override { return pixels_.height(); }
    // How far the image must turn clockwise to stand upright; these cameras deliver upright frames.
    int videoRotationAngle() const { return 0; }
    // Frames taken since it started playing.
    long framesReceived() const { return framesReceived_; }

    void PrepareForDraw() override;
    // Engine use: takes the newest frame.
    void Refresh();

private:
    void Take(const cv::Mat& bgr);

    std::string deviceName_;
    std::string path_;
    int requestedWidth_;
    int requestedHeight_;
    std::unique_ptr<CameraSource> own_;  // a V4L2 device of its own; null when it shows the AR camera
    bool startedArCamera_ = false;
    bool playing_ = false;
    long framesReceived_ = 0;
    long lastArFrame_ = -1;
    int hook_ = 0;
    Texture2D pixels_;
    std::vector<Color32> rows_;
};

}  // namespace arbook
