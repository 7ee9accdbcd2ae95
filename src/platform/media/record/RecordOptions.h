#pragma once

#include <string>
#include <vector>

namespace arbook {

struct ScreenshotRequest {
    int frame = 0;  // 1 for the first rendered frame
    std::string file;
};

// What `arbook play` was asked to record. The parsers throw std::invalid_argument with a message
// fit for the command line.
struct RecordOptions {
    std::string target;  // --record: "out.mp4" or "frames/"; empty for none
    std::vector<ScreenshotRequest> screenshots;  // --screenshot-at FRAME:FILE, repeatable
    int fps = 60;
    int audioRate = 0;  // a video file's sound track, stereo samples a second; 0: none
    int totalFrames = 0;  // for the progress bar, when the run length is known
    bool progress = true;

    bool empty() const { return target.empty() && screenshots.empty(); }

    static ScreenshotRequest ParseScreenshot(const std::string& text);  // "120:shot.png"
    static void ParseSize(const std::string& text, int& width, int& height);  // "1280x720"
};

}  // namespace arbook
