/*
 * Counts, optionally records and optionally streams the stereo frames it is given; 960 floats
 * count as 480 frames. Write needs no check for an open file, because WavWriter's Append ignores
 * samples while none is open.
 */
#include "platform/media/OfflineAudioOutput.h"

#include "platform/media/WavWriter.h"

namespace arbook {

void OfflineAudioOutput::Write(std::span<const float> frames) {
    framesWritten_ += static_cast<int64_t>(frames.size() / 2);
    if (recording_) recorded_.insert(recorded_.end(), frames.begin(), frames.end());
    file_.Append(frames);
}

bool OfflineAudioOutput::StartFile(const std::string& path, std::string* error) {
    return file_.Open(path, 2, sampleRate_, error);
}

bool OfflineAudioOutput::FinishFile(std::string* error) { return file_.Close(error); }

bool OfflineAudioOutput::WriteWav(const std::string& path, std::string* error) const {
    return WavWriter::Write(path, recorded_, 2, sampleRate_, error);
}

}  // namespace arbook
