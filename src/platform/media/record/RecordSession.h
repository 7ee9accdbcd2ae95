#pragma once

#include <memory>
#include <string>

#include "platform/media/record/FrameRecorder.h"
#include "platform/media/record/ProgressBar.h"
#include "platform/media/record/RecordOptions.h"

namespace arbook {

// The recording side of a play run: every rendered frame goes to the recorder, requested frames
// also to their screenshot files, with a progress bar on stderr while recording.
class RecordSession {
public:
    // Opens the recorder now, so a bad target fails before the run starts (RecordError).
    RecordSession(RecordOptions options, int width, int height);
    ~RecordSession();

    // Whether frame `frame` (1 for the first) needs its pixels read back.
    bool WantsFrame(int frame) const;
    void OnFrame(int frame, const FrameView& pixels);
    // The run's sound as it is mixed, for the recording's sound track.
    void OnAudio(std::span<const float> stereo);
    bool wantsAudio() const { return recorder_ && recorder_->hasSoundTrack(); }
    // Closes the recording and prints where it is.
    void Finish();

    const FrameRecorder* recorder() const { return recorder_.get(); }

private:
    RecordOptions options_;
    std::unique_ptr<FrameRecorder> recorder_;
    std::unique_ptr<ProgressBar> progress_;
    bool finished_ = false;
};

}  // namespace arbook
