/*
 * Feeds the frames and sound of a run to an optional recorder and saves requested frames as
 * separate PNG files. Callers ask WantsFrame first and pass pixels to OnFrame only when it says
 * yes. The finished flag closes the recorder to further frames and sound, while screenshots do not
 * depend on it.
 */
#include "platform/media/record/RecordSession.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/media/record/PngWriter.h"

namespace arbook {

// With screenshots alone there is no target, so the recorder and the progress bar stay null.
RecordSession::RecordSession(RecordOptions options, int width, int height) : options_(std::move(options)) {
    if (!options_.target.empty()) {
        recorder_ = FrameRecorder::Open(options_.target, width, height, options_.fps, options_.audioRate);
        if (options_.progress)
            progress_ = std::make_unique<ProgressBar>("recording " + recorder_->description(), options_.totalFrames);
    }
}

// Closes a recording that was not finished explicitly, for instance while an exception unwinds.
// Errors are logged because a destructor must not throw.
RecordSession::~RecordSession() {
    if (!finished_ && recorder_) {
        try {
            recorder_->Finish();
        } catch (const std::exception& e) {
            Log::Error(e.what());
        }
    }
}

bool RecordSession::WantsFrame(int frame) const {
    if (recorder_ && !finished_) return true;
    for (auto& s : options_.screenshots)
        if (s.frame == frame) return true;
    return false;
}

void RecordSession::OnFrame(int frame, const FrameView& pixels) {
    // The loop runs on after a match, so one frame can go to several files.
    for (auto& s : options_.screenshots)
        if (s.frame == frame) {
            if (auto dir = std::filesystem::path(s.file).parent_path(); !dir.empty()) {
                std::error_code ec;
                std::filesystem::create_directories(dir, ec);
            }
            PngWriter::Write(s.file, pixels);
            Log::Info("Screenshot of frame " + std::to_string(frame) + " written to " + s.file);
        }
    if (recorder_ && !finished_) {
        recorder_->Write(pixels);
        if (progress_) progress_->Advance(recorder_->framesWritten());
    }
}

void RecordSession::OnAudio(std::span<const float> stereo) {
    if (recorder_ && !finished_) recorder_->WriteAudio(stereo);
}

void RecordSession::Finish() {
    if (finished_) return;
    // Set before closing, so a recorder that throws here is not finished again by the destructor.
    finished_ = true;
    if (!recorder_) return;
    recorder_->Finish();
    const std::string summary =
        "Recorded " + std::to_string(recorder_->framesWritten()) + " frames to " + recorder_->description();
    if (progress_) progress_->Done(summary);
    else Log::Info(summary);
}

}  // namespace arbook
