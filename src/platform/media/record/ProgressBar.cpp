/*
 * Reports the progress of a long run as text, in one of two styles chosen once from whether the
 * output is a terminal. Advance works out the average rate since construction and decides whether
 * this call is worth showing, and Line builds the text. On a terminal the cursor stays on the
 * bar's line, so Done and the destructor end that line first.
 */
#include "platform/media/record/ProgressBar.h"

#include <unistd.h>

#include <algorithm>

namespace arbook {

namespace {
constexpr int kBarWidth = 30;
constexpr int kUntotalledStep = 300;
constexpr auto kRedraw = std::chrono::milliseconds(100);
}  // namespace

// Setting the last draw one interval back lets the first Advance draw at once.
ProgressBar::ProgressBar(std::string label, int total, std::FILE* out)
    : label_(std::move(label)), total_(total), out_(out), tty_(::isatty(::fileno(out)) == 1),
      start_(std::chrono::steady_clock::now()), lastDraw_(start_ - kRedraw) {}

ProgressBar::~ProgressBar() {
    if (open_) std::fputc('\n', out_);
}

std::string ProgressBar::Line(const std::string& label, int done, int total, double fps) {
    char tail[64];
    std::string line = label + " ";
    if (total > 0) {
        // 45 of 120 frames fills 30 * 45 / 120 = 11 cells. The wide type keeps the product from
        // overflowing, and min stops the bar at full width when the run goes past its total.
        const int filled = static_cast<int>(static_cast<long long>(kBarWidth) * std::min(done, total) / total);
        line += '[';
        line.append(static_cast<size_t>(filled), '#');
        line.append(static_cast<size_t>(kBarWidth - filled), '-');
        line += "] ";
        std::snprintf(tail, sizeof tail, "%d/%d frames, %.1f fps", done, total, fps);
    } else {
        std::snprintf(tail, sizeof tail, "%d frames, %.1f fps", done, fps);
    }
    return line + tail;
}

void ProgressBar::Advance(int done) {
    const auto now = std::chrono::steady_clock::now();
    const double secs = std::chrono::duration<double>(now - start_).count();
    const double fps = secs > 0 ? done / secs : 0.0;
    if (tty_) {
        if (now - lastDraw_ < kRedraw && done != total_) return;
        lastDraw_ = now;
        std::fprintf(out_, "\r%s", Line(label_, done, total_, fps).c_str());
        open_ = true;
    } else {
        const int step = total_ > 0 ? std::max(1, total_ / 10) : kUntotalledStep;
        // Prints when `done` enters a new step: a total of 250 gives steps of 25, so lines come at
        // 25, 50 and so on. The final frame passes even off a step.
        if (done / step == lastReported_ / step && done != total_) return;
        if (done == lastReported_) return;
        lastReported_ = done;
        std::fprintf(out_, "%s\n", Line(label_, done, total_, fps).c_str());
    }
    std::fflush(out_);
}

void ProgressBar::Done(const std::string& summary) {
    if (open_) std::fputc('\n', out_);
    open_ = false;
    std::fprintf(out_, "%s\n", summary.c_str());
    std::fflush(out_);
}

}  // namespace arbook
