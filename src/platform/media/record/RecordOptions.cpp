/*
 * Turns the text of recording options into checked values, throwing a message that quotes the
 * rejected text.
 */
#include "platform/media/record/RecordOptions.h"

#include <charconv>
#include <stdexcept>

namespace arbook {

namespace {

// The longest side a recording accepts; beyond it an encoder or the GPU gives up anyway.
constexpr int kMaxSide = 8192;

// Succeeds only if the whole text is a number that fits an int, so "12a", " 12" and "+12" fail. A
// minus sign parses, which is why callers check the lower bound themselves.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

ScreenshotRequest RecordOptions::ParseScreenshot(const std::string& text) {
    // The first colon splits the text, so the file name may hold more of them.
    const auto colon = text.find(':');
    ScreenshotRequest r;
    if (colon == std::string::npos || !ParseInt(std::string_view(text).substr(0, colon), r.frame) || r.frame < 1 ||
        colon + 1 == text.size())
        throw std::invalid_argument("--screenshot-at expects FRAME:FILE with FRAME >= 1, got \"" + text + "\"");
    r.file = text.substr(colon + 1);
    return r;
}

void RecordOptions::ParseSize(const std::string& text, int& width, int& height) {
    // "1280x720x2" is refused because the part after the first 'x', "720x2", is not wholly a
    // number.
    const auto x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseInt(std::string_view(text).substr(0, x), w) ||
        !ParseInt(std::string_view(text).substr(x + 1), h) || w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        throw std::invalid_argument("--size expects WIDTHxHEIGHT between 1 and " + std::to_string(kMaxSide) + ", got \"" +
                                    text + "\"");
    // The caller's values change only once both sides have passed.
    width = w;
    height = h;
}

}  // namespace arbook
