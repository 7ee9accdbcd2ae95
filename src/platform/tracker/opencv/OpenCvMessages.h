#pragma once
// OpenCV writes warnings of its own (an image file it cannot open, a camera it cannot start)
// straight to stderr, ahead of and apart from our messages, which report the same failures once
// and name the file. The tracker module silences them when it is loaded.

namespace arbook {

class OpenCvMessages {
public:
    // Idempotent; OpenCV's exceptions are unaffected (they are caught and reported by their callers).
    static void Silence();
};

}  // namespace arbook
