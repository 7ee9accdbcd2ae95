/*
 * Sets up drawing for a run from its options and passes finished frames on to the recording. Start
 * checks the options, creates a null or GLES device, opens the recording and only then installs
 * the device. Attach links the engine's canvases and, where there is a sound track, its audio mix.
 * After that, AfterFrame reads back the frames the session wants.
 */
#include "platform/media/record/RenderOutput.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/media/AudioService.h"
#include "platform/media/record/RecordSession.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/gles/GlesError.h"
#include "platform/ui/draw/CanvasDrawSource.h"
#include "platform/render/null/NullRenderDevice.h"

namespace arbook {

std::unique_ptr<RenderOutput> RenderOutput::Start(const RenderOutputOptions& o) {
    if (o.noRender && !o.record.empty())
        throw std::invalid_argument("--record and --screenshot-at need rendering; they cannot go with --no-render");
    if (o.noRender && o.window) throw std::invalid_argument("--window cannot go with --no-render");
    std::unique_ptr<RenderOutput> out(new RenderOutput());
    out->width_ = o.width;
    out->height_ = o.height;
    Screen::SetResolution(o.width, o.height);
    if (o.noRender) {
        out->device_ = std::make_shared<NullRenderDevice>();
        out->description_ = "null";
    } else {
        std::shared_ptr<GlesDevice> gles;
        try {
            gles = o.window ? GlesDevice::CreateWindowed(o.width, o.height) : GlesDevice::CreateHeadless();
        } catch (const GlesError& e) {
            // A failed window is reported as it is; only the headless case gains the hint about
            // --no-render.
            if (o.window) throw;
            throw GlesError(std::string(e.what()) + "; use --no-render to run without drawing");
        }
        // The raw pointer must be taken before the move below empties `gles`; `device_` keeps the
        // object alive.
        out->gles_ = gles.get();
        out->description_ = "gles: " + gles->platform().description();
        out->device_ = std::move(gles);
    }
    // A copy, because the options are const and a window replaces the recording's frame rate.
    RecordOptions record = o.record;
    if (o.window) {
        // A window shows frames as the display does; without a rate from it, 60 as most do.
        constexpr double kDefaultRate = 60;
        const double display = out->gles_->platform().refreshRate();
        out->windowRate_ = o.windowRate > 0 ? o.windowRate : display > 0 ? display : kDefaultRate;
        // The encoder takes whole rates: 59.94 becomes 60, and anything that rounds to 0 becomes
        // 1.
        record.fps = std::max(1, static_cast<int>(std::lround(out->windowRate_)));
    }
    // The recording opens before the device is installed, so a bad target leaves nothing behind.
    if (!record.empty()) out->session_ = std::make_unique<RecordSession>(record, o.width, o.height);
    out->audioRate_ = record.audioRate;
    Graphics::SetDevice(out->device_);
    return out;
}

RenderOutput::~RenderOutput() {
    // The session goes first, which closes an unfinished recording while the device still exists.
    session_.reset();
    // Uninstalls the device only if it is still the current one, so one installed since is left
    // alone.
    if (Graphics::sharedDevice() == device_) Graphics::SetDevice(nullptr);
}

void RenderOutput::Attach(Engine& engine) {
    CanvasDrawSource::Attach(engine);
    if (!session_ || !session_->wantsAudio()) return;
    auto& audio = engine.Service<AudioService>();
    // Samples are passed on without resampling, so the rates must match: a second of sound at
    // 48000 Hz would last about 1.09 seconds in a 44100 Hz track.
    if (audio.output().sampleRate() != audioRate_) {
        Log::Warning("recording: the mix runs at " + std::to_string(audio.output().sampleRate()) +
                     " Hz, not the sound track's " + std::to_string(audioRate_) + "; the track stays silent");
        return;
    }
    audio.set_mixTap([session = session_.get()](std::span<const float> stereo) { session->OnAudio(stereo); });
}

void RenderOutput::AfterFrame(long frame) {
    // Asked before the read-back, so frames nobody wants cost no pixel transfer.
    if (!session_ || !session_->WantsFrame(static_cast<int>(frame))) return;
    if (!device_->ReadPixels(0, width_, height_, {0, 0, width_, height_}, pixels_)) return;
    session_->OnFrame(static_cast<int>(frame), FrameView{pixels_.data(), width_, height_, true});
}

// Without a GLES device there is no window to close, so a null run counts as open.
bool RenderOutput::windowOpen() const { return !gles_ || gles_->windowOpen(); }

void RenderOutput::Finish() {
    if (session_) session_->Finish();
}

}  // namespace arbook
