#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace arbook {

// A one-line progress bar for long recordings. On a terminal it redraws in place a few times a
// second; into a log file it writes a line every tenth of the run (every 300 frames when the
// total is unknown), so CI logs stay short.
class ProgressBar {
public:
    // `total` <= 0 when the number of frames is not known in advance.
    ProgressBar(std::string label, int total, std::FILE* out = stderr);
    ~ProgressBar();

    void Advance(int done);
    void Done(const std::string& summary);

    // The text drawn for `done` of `total` at `fps` frames per second.
    static std::string Line(const std::string& label, int done, int total, double fps);

private:
    std::string label_;
    int total_;
    std::FILE* out_;
    bool tty_;
    bool open_ = false;
    int lastReported_ = -1;
    std::chrono::steady_clock::time_point start_, lastDraw_;
};

}  // namespace arbook
