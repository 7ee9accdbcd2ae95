/*
 * Lists the host's video cameras and turns the frames of one of them into a texture. The
 * constructor resolves a name to a device path, and Play picks the source: a device opened for
 * this texture alone, or the AR camera when both would use the same one. A hook in the input phase
 * then calls Refresh, which passes a new frame to Take for conversion into CPU pixels, and
 * PrepareForDraw uploads those when the GPU copy is out of date. Stop undoes what Play set up.
 */
#include "platform/tracker/WebCamTexture.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/camera/DeviceCameraSource.h"

namespace arbook {

namespace {

// The AR camera refreshes in the input phase at order 0; the textures read after it.
constexpr int kRefreshOrder = 10;
constexpr int kMaxVideoNodes = 64;

// A V4L2 node that captures video, with its card name; false for other nodes (metadata, output).
bool QueryCapture(const std::string& path, std::string& card) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability caps{};
    const bool ok = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!ok) return false;
    // The capabilities field covers the whole device, device_caps just this node. A webcam's
    // metadata node can therefore show video capture in the first but not in the second, which is
    // preferred when the driver fills it in.
    const uint32_t c = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(c & V4L2_CAP_VIDEO_CAPTURE)) return false;
    // The card field is a fixed-size array, so the length is bounded in case no terminator is
    // found.
    card.assign(reinterpret_cast<const char*>(caps.card),
                strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
    if (card.empty()) card = path;
    return true;
}

// Null without a current engine, so callers must check it before use.
CameraDevice* ArCamera() { return Engine::Current() ? &ImageTrackerService::Get().camera() : nullptr; }

}  // namespace

std::vector<WebCamDevice> WebCamTexture::devices() {
    std::vector<WebCamDevice> out;
    for (int i = 0; i < kMaxVideoNodes; ++i) {
        const std::string path = "/dev/video" + std::to_string(i);
        std::error_code ec;
        // Node numbers can have gaps, so a missing one doesn't end the scan; the error_code
        // overload keeps a failed check from throwing.
        if (!std::filesystem::exists(path, ec)) continue;
        std::string card;
        if (QueryCapture(path, card)) out.push_back({card, false, path});
    }
    // The empty path in this entry is what makes Play choose the AR camera.
    if (out.empty())
        if (CameraDevice* camera = ArCamera(); camera && camera->source())
            out.push_back({camera->source()->description(), false, ""});
    return out;
}

WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight)
    : Texture(deviceName),
      deviceName_(std::move(deviceName)),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight),
      pixels_(16, 16, TextureFormat::RGBA32, false, "WebCamTexture") {
    wrapMode = TextureWrapMode::Clamp;
    const auto list = devices();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const WebCamDevice& d) { return d.name == deviceName_; });
    if (deviceName_.empty() && !list.empty()) it = list.begin();
    if (it == list.end()) {
        Log::Warning("WebCamTexture: no camera named '" + deviceName_ + "'");
        return;
    }
    deviceName_ = it->name;
    path_ = it->path;
}

WebCamTexture::~WebCamTexture() { Stop(); }

void WebCamTexture::Play() {
    if (playing_) return;
    CameraDevice* ar = ArCamera();
    // A DeviceCameraSource describes itself by its node path, so equal strings such as
    // "/dev/video0" mean the same device.
    const bool shared = path_.empty() || (ar && ar->source() && ar->source()->description() == path_);
    if (shared) {
        // The AR camera's own device: show its frames rather than open it twice.
        if (!ar || !ar->source()) {
            Log::Warning("WebCamTexture: camera '" + deviceName_ + "' is not available");
            return;
        }
        if (!ar->isRunning()) {
            if (!ar->Start()) return;
            // Set only when this texture started the camera, so that Stop leaves one alone that
            // was already running.
            startedArCamera_ = true;
        }
    } else {
        // The digits after the prefix are the index: "/dev/video12" gives 12.
        const int index = std::stoi(path_.substr(std::strlen("/dev/video")));
        own_ = std::make_unique<DeviceCameraSource>(index);
        std::string error;
        if (!own_->Open(error)) {
            Log::Error("WebCamTexture: " + error);
            own_.reset();
            return;
        }
    }
    playing_ = true;
    if (Engine* e = Engine::Current())
        hook_ = e->AddPhaseHook(
            FramePhase::Input, [this] { Refresh(); }, kRefreshOrder);
}

void WebCamTexture::Stop() {
    // The hook captures this, so it has to be removed before the texture goes away; the destructor
    // calls Stop for that reason. Zero means no hook, which makes repeated calls harmless.
    if (hook_)
        if (Engine* e = Engine::Current()) e->RemovePhaseHook(hook_);
    hook_ = 0;
    if (own_) own_->Close();
    own_.reset();
    if (startedArCamera_)
        if (CameraDevice* ar = ArCamera()) ar->Stop();
    startedArCamera_ = false;
    playing_ = false;
}

void WebCamTexture::Refresh() {
    if (!playing_) return;
    if (own_) {
        CameraFrame frame;
        // A failed read leaves the previous image showing.
        if (own_->Read(frame) && !frame.empty()) Take(frame.image);
        return;
    }
    CameraDevice* ar = ArCamera();
    if (!ar) return;
    const CameraFrame& frame = ar->currentFrame();
    // An unchanged index means this frame was already converted, so the copy and the later upload
    // are skipped.
    if (frame.empty() || frame.index == lastArFrame_) return;
    lastArFrame_ = frame.index;
    Take(frame.image);
}

void WebCamTexture::Take(const cv::Mat& bgr) {
    if (bgr.type() != CV_8UC3) return;
    if (pixels_.width() != bgr.cols || pixels_.height() != bgr.rows) pixels_.Reinitialize(bgr.cols, bgr.rows);
    rows_.resize(static_cast<size_t>(bgr.cols) * bgr.rows);
    // Texture rows run bottom-up; camera images top-down.
    for (int y = 0; y < bgr.rows; ++y) {
        const uint8_t* src = bgr.ptr<uint8_t>(y);
        // With 480 rows, camera row 0 lands in texture row 479.
        Color32* dst = &rows_[static_cast<size_t>(bgr.rows - 1 - y) * bgr.cols];
        // The camera's bytes are in BGR order, so red is read from offset 2 and blue from offset
        // 0; alpha is opaque.
        for (int x = 0; x < bgr.cols; ++x) dst[x] = {src[3 * x + 2], src[3 * x + 1], src[3 * x], 255};
    }
    pixels_.SetPixels32(rows_);
    pixels_.Apply(false);
    ++framesReceived_;
}

void WebCamTexture::PrepareForDraw() {
    if (gpu_.IsCurrent(pixels_.version())) return;
    gpu_.Set(Graphics::device().UploadTexture(pixels_, gpu_.Existing()), pixels_.version());
}

}  // namespace arbook
