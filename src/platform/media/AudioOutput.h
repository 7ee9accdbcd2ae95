#pragma once
// Where the mix goes. The audio service hands each output the frames for the engine time that
// has just passed; an output never drives the clock.

#include <span>

namespace arbook {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual const char* name() const = 0;
    virtual int sampleRate() const = 0;
    // Interleaved stereo float frames, in order.
    virtual void Write(std::span<const float> frames) = 0;
};

}  // namespace arbook
