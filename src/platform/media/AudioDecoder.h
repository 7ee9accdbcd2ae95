#pragma once
// Decodes an audio file (WAV, Ogg Vorbis, MP3, FLAC, anything FFmpeg reads) into an AudioClip:
// float samples at the file's rate, mono kept mono and anything wider mixed down to stereo.

#include <memory>
#include <string>

#include "platform/media/AudioClip.h"

namespace arbook {

struct AudioDecodeResult {
    std::unique_ptr<AudioClip> clip;  // null on failure
    std::string error;                // why, without the path (the caller names the file)
};

class AudioDecoder {
public:
    // Clips longer than this (ambient music, long narrations) are not held whole: each voice
    // decodes its own as it plays (AudioSamples::openStream), so an hour of sound costs a block
    // of memory, not gigabytes.
    static constexpr double kStreamAboveSeconds = 60.0;

    // Fails on a missing file, a file without an audio stream, a decode error or no samples at
    // all: a damaged file is refused rather than played in part.
    static AudioDecodeResult Decode(const std::string& path);
};

}  // namespace arbook
