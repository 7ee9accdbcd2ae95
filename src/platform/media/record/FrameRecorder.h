#pragma once

#include <memory>
#include <span>
#include <string>

#include "platform/media/record/FrameView.h"

namespace arbook {

// Where the frames of a recorded session go: a video file or a folder of numbered PNG files.
class FrameRecorder {
public:
    virtual ~FrameRecorder() = default;

    // A target ending in '/' (or naming an existing folder) records PNG frames into that folder;
    // anything else is a video file whose container follows its extension (.mp4, .mkv...).
    // Throws RecordError when the target cannot be opened.
    // A video file with `audioRate` above 0 gets a sound track of that many stereo samples a second.
    static std::unique_ptr<FrameRecorder> Open(const std::string& target, int width, int height, int fps,
                                               int audioRate = 0);

    // Every frame must have the size the recorder was opened with.
    virtual void Write(const FrameView& frame) = 0;
    // Interleaved stereo samples of the sound track, in order; ignored without one.
    virtual void WriteAudio(std::span<const float> /*stereo*/) {}
    virtual bool hasSoundTrack() const { return false; }
    // Flushes and closes; no frames may follow. Called by the destructor if not before.
    virtual void Finish() = 0;
    virtual int framesWritten() const = 0;
    // What is being written, for messages: "out/demo.mp4 (H.264)".
    virtual std::string description() const = 0;
};

}  // namespace arbook
