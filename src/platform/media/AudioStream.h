#pragma once
// A voice's sound made while it plays (a video's sound track) instead of held whole in memory.
// The mixer reads it on the main thread, block by block, at the output's rate; volume, fades and
// placement apply as for any voice, while pitch and position are the stream's own business.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace arbook {

class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Writes `frames` interleaved stereo frames at `sampleRate` into `out` (silence where it has
    // nothing yet) and returns how many belong to the stream; fewer than `frames` means it has
    // ended, and the voice ends with it.
    virtual int Read(float* out, int frames, int sampleRate) = 0;
    // Seconds into the stream.
    virtual double time() const = 0;
    // Moves on by `frames` without them being heard; false once the stream has ended.
    virtual bool Skip(int64_t frames, int sampleRate) {
        std::vector<float> scratch(static_cast<size_t>(std::min<int64_t>(frames, 4096)) * 2);
        while (frames > 0) {
            const int n = static_cast<int>(std::min<int64_t>(frames, 4096));
            if (Read(scratch.data(), n, sampleRate) < n) return false;
            frames -= n;
        }
        return true;
    }
};

}  // namespace arbook
