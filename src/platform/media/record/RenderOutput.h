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

    // Draws the engine's UI canvases along with its cameras.
    void Attach(Engine& engine);
    void AfterFrame(long frame);
    bool windowOpen() const;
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
    std::vector<uint8_t> pixels_;
};

}  // namespace arbook
