#pragma once
// Frames with a known picture and a decoder to read recordings back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/record/FrameView.h"
#include "support/ScratchDir.h"

namespace arbook::test {

// Top half red, bottom half blue, stored bottom-up as a read-back delivers it.
struct SplitFrame {
    int width, height;
    std::vector<uint8_t> rgba;
    SplitFrame(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4) {
        for (int y = 0; y < h; ++y)  // y counts from the bottom
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                const bool top = y >= h / 2;
                p[0] = top ? 230 : 20, p[1] = 20, p[2] = top ? 20 : 230, p[3] = 255;
            }
    }
    FrameView view() const { return {rgba.data(), width, height, true}; }
};

struct DecodedVideo {
    std::string codec;
    int frames = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> firstRgba;  // top-down
    std::string error;
};

DecodedVideo DecodeVideo(const std::string& path);

// A file's sound track: its left channel from the track's start, with the time each sample plays.
struct DecodedAudio {
    std::string codec;
    int rate = 0;
    int channels = 0;
    double start = 0;  // seconds at which left[0] plays
    std::vector<float> left;
    std::string error;
    // The first time the track is louder than `level`, or -1.
    double FirstAbove(float level) const;
};

DecodedAudio DecodeAudio(const std::string& path);

}  // namespace arbook::test
