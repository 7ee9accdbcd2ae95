#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media/record/RecordOptions.h"

namespace arbook {

class Engine;
class GlesDevice;
class RecordSession;
class RenderDevice;

// How `arbook play` draws and what it keeps of the frames.
struct RenderOutputOptions {
    bool noRender = false;  // --no-render: the null device, no pixels
    bool window = false;    // --window: an SDL2 window instead of a headless context
    double windowRate = 0;  // --fps: frames a second in the window; 0: the display's (else 60)
    int width = 1280;       // --size
    int height = 720;
    RecordOptions record;   // --record, --screenshot-at
};

// The play command's rendering backend and recording, set up from its options:
//
//   auto output = RenderOutput::Start(options);    // before the first frame
//   output->Attach(engine);                         // its canvases are drawn
//   ... engine.Step(dt); output->AfterFrame(n);     // n = 1 for the first frame
//   if (!output->windowOpen()) stop;
//   output->Finish();                               // at the end: closes the recording
//
// Start sets the screen size and installs the device; it throws std::runtime_error (GlesError,
// RecordError) or std::invalid_argument with a message for the command line, such as no GPU
// context ("use --no-render to run without one") or a recording without rendering.
class RenderOutput {
public:
    static std::unique_ptr<RenderOutput> Start(const RenderOutputOptions& options);
    ~RenderOutput();

    // Draws the engine's UI canvases along with its cameras, and a video file's sound track
    // hears the engine's mix.
    void Attach(Engine& engine);
    void AfterFrame(long frame);
    bool windowOpen() const;
    // Frames a second a window shows, which its recording keeps too; 0 headless.
    double windowRate() const { return windowRate_; }
    void Finish();
    // "null" or "gles: EGL surfaceless (llvmpipe ...)".
    const std::string& description() const { return description_; }

private:
    RenderOutput() = default;
    std::shared_ptr<RenderDevice> device_;
    GlesDevice* gles_ = nullptr;
    std::unique_ptr<RecordSession> session_;
    std::string description_;
    int width_ = 0, height_ = 0;
    double windowRate_ = 0;
    int audioRate_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace arbook
