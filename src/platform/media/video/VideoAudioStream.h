#pragma once
// A video's sound as a mixer voice. It reads the decoder's sound from the position the player
// gives it and moves on at the player's speed, so the picture and the sound share one clock:
// the engine's in headless runs (where it waits for the decoder rather than play silence), and
// the wall clock in a window (where it plays silence rather than wait, and jumps back into step
// when it falls behind). At the end of a pass it goes on into the next one, or ends.

#include <memory>
#include <vector>

#include "platform/media/AudioStream.h"
#include "platform/media/video/VideoDecoder.h"

namespace arbook {

class VideoAudioStream final : public AudioStream {
public:
    VideoAudioStream(std::weak_ptr<VideoDecoder> decoder, bool waitForDecoder);

    // Plays `serial` from `time` seconds on.
    void Restart(VideoSerial serial, double time);
    // The picture of `serial` ends at `endTime`: the sound stops there and goes on with `next`
    // from its start, or, without one, the stream ends.
    void SetEnd(VideoSerial serial, double endTime, bool hasNext, VideoSerial next);
    // Jumps to `time` when it is further than `tolerance` seconds from it (wall clock only).
    void SyncTo(VideoSerial serial, double time, double tolerance);
    void set_paused(bool paused) { paused_ = paused; }
    void set_speed(double speed) { speed_ = speed; }
    bool ended() const { return ended_; }

    int Read(float* out, int frames, int sampleRate) override;
    double time() const override;

private:
    // Makes `source_` hold the decoder's samples up to (not including) `upTo`.
    void Fetch(VideoDecoder& decoder, int64_t upTo);

    std::weak_ptr<VideoDecoder> decoder_;
    bool wait_;
    VideoSerial serial_ = 0;
    double position_ = 0.0;  // in the decoder's samples, from the start of the pass
    int rate_ = 48000;
    std::vector<float> source_;  // stereo samples from sourceStart_ on
    int64_t sourceStart_ = 0;
    int64_t endSample_ = -1;  // where the pass's picture ends; -1 while unknown
    bool hasNext_ = false;
    VideoSerial next_ = 0;
    bool paused_ = false;
    double speed_ = 1.0;
    bool ended_ = false;
};

}  // namespace arbook
