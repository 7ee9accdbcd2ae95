/*
 * Turns a decoder's stereo samples into mixer output at the current speed. The player places the
 * stream with Restart or SyncTo and marks where a pass stops with SetEnd; Read then moves
 * position_, a fractional index in source samples, and interpolates between neighbours. Fetch
 * keeps source_ as a window that begins at sourceStart_, and the two must be reset together
 * whenever position_ jumps.
 */
#include "platform/media/video/VideoAudioStream.h"

#include <algorithm>
#include <cmath>

namespace arbook {

VideoAudioStream::VideoAudioStream(std::weak_ptr<VideoDecoder> decoder, bool waitForDecoder)
    : decoder_(std::move(decoder)), wait_(waitForDecoder) {
    if (auto d = decoder_.lock()) rate_ = d->audioRate();
}

void VideoAudioStream::Restart(VideoSerial serial, double time) {
    serial_ = serial;
    position_ = std::max(0.0, time) * rate_;
    source_.clear();
    sourceStart_ = static_cast<int64_t>(std::floor(position_));
    endSample_ = -1;
    hasNext_ = false;
    ended_ = false;
}

void VideoAudioStream::SetEnd(VideoSerial serial, double endTime, bool hasNext, VideoSerial next) {
    // An end that arrives for a serial no longer playing is dropped, or it would cut the current
    // pass short.
    if (serial != serial_) return;
    endSample_ = std::llround(std::max(0.0, endTime) * rate_);
    hasNext_ = hasNext;
    next_ = next;
}

void VideoAudioStream::SyncTo(VideoSerial serial, double time, double tolerance) {
    if (serial != serial_ || ended_) return;
    if (std::abs(position_ / rate_ - time) <= tolerance) return;
    position_ = std::max(0.0, time) * rate_;
    source_.clear();
    sourceStart_ = static_cast<int64_t>(std::floor(position_));
}

double VideoAudioStream::time() const { return position_ / rate_; }

void VideoAudioStream::Fetch(VideoDecoder& decoder, int64_t upTo) {
    const int64_t have = sourceStart_ + static_cast<int64_t>(source_.size() / 2);
    if (upTo <= have) return;
    const size_t at = source_.size();
    source_.resize(at + static_cast<size_t>(upTo - have) * 2);
    decoder.ReadAudio(serial_, have, source_.data() + at, static_cast<int>(upTo - have), wait_);
}

int VideoAudioStream::Read(float* out, int frames, int sampleRate) {
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (ended_) return 0;
    auto decoder = decoder_.lock();
    if (!decoder) {
        ended_ = true;
        return 0;
    }
    // Paused output is silence with a full count and position_ unmoved; a return of 0 is kept for
    // a stream that has ended.
    if (paused_ || speed_ <= 0.0 || sampleRate <= 0) return frames;
    const double step = speed_ * rate_ / sampleRate;
    int done = 0;
    while (done < frames) {
        int n = frames - done;
        if (endSample_ >= 0) {
            const double left = (static_cast<double>(endSample_) - position_) / step;
            if (left <= 1e-9) {
                if (!hasNext_) {
                    ended_ = true;
                    return done;
                }
                // The next pass starts where the picture's does; what was read past the end of
                // this one is of the pass that ended.
                serial_ = next_;
                // The overshoot carries over: position 1000.5 with the end at 1000 starts the next
                // pass at 0.5, so no time is lost.
                position_ = std::max(0.0, position_ - static_cast<double>(endSample_));
                source_.clear();
                sourceStart_ = static_cast<int64_t>(std::floor(position_));
                endSample_ = -1;
                hasNext_ = false;
                continue;
            }
            n = std::min(n, static_cast<int>(std::ceil(left)));
        }
        // Interpolation also reads the sample after the last position: from 10.5 with step 1 and n
        // = 3, last is 13 and Fetch gets samples up to 14, not included.
        const int64_t last = static_cast<int64_t>(std::floor(position_ + (n - 1) * step)) + 1;
        Fetch(*decoder, last + 1);
        const float* s = source_.data();
        for (int i = 0; i < n; ++i) {
            const double x = position_ + i * step - static_cast<double>(sourceStart_);
            const auto k = static_cast<size_t>(x);
            const float a = static_cast<float>(x - static_cast<double>(k));
            float* o = out + static_cast<size_t>(done + i) * 2;
            o[0] = s[2 * k] + (s[2 * k + 2] - s[2 * k]) * a;
            o[1] = s[2 * k + 1] + (s[2 * k + 3] - s[2 * k + 1]) * a;
        }
        position_ += n * step;
        done += n;
        const int64_t keep = static_cast<int64_t>(std::floor(position_));
        if (keep > sourceStart_) {
            // At a high step the position can pass the window's end: from 0 with step 3 and one
            // frame, two samples are held but three are to go, so the count is capped.
            const size_t drop = std::min(source_.size(), static_cast<size_t>(keep - sourceStart_) * 2);
            source_.erase(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(drop));
            sourceStart_ = keep;
        }
    }
    return frames;
}

}  // namespace arbook
