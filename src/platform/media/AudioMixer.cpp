/*
 * Keeps the list of sounding voices and sums them into stereo blocks. Play appends a voice; Render
 * and Skip move each one through its delay, clip and fade and erase it once it has ended, so a
 * stopped voice stays listed until its ramp has run out. A voice reads either samples held in
 * memory or a stream of its own, and the two take separate paths. Calls that take an id ignore one
 * whose voice has gone, or return zero or false for it.
 */
#include "platform/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace arbook {

namespace {

// A fade below this gain has ended (summed float steps rarely land on 0 exactly).
constexpr float kSilent = 1e-5f;
// Even a stop "at once" ramps down over this long: cutting a waveform mid-cycle clicks, and
// 5 ms is too short to hear as a fade.
constexpr float kDeclickSeconds = 0.005f;

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate) {}

VoiceId AudioMixer::Play(VoiceSettings settings) {
    Voice v;
    // A long clip is not held whole: the voice plays a stream of its own made from it.
    if (!settings.stream && settings.samples && settings.samples->openStream) {
        // Start, loop and pitch are handed over here because RenderStream does not look at them.
        settings.stream = settings.samples->openStream(settings.startSeconds, settings.loop, settings.pitch);
        settings.samples.reset();
        if (!settings.stream) return 0;
    }
    if (settings.stream) {
        v.id = nextId_++;
        // A delay of 0.25 s at 48000 Hz is 12000 frames of silence; a negative one counts as none.
        v.delayFrames = std::max<int64_t>(0, std::llround(settings.delaySeconds * sampleRate_));
        v.s = std::move(settings);
        voices_.push_back(std::move(v));
        return voices_.back().id;
    }
    // Refusing empty samples here also keeps the loop wrap further down from dividing by zero
    // frames.
    if (!settings.samples || settings.samples->frames <= 0) return 0;
    v.id = nextId_++;
    // Counted in the clip's own frames, not the output's: 1.5 s into a 44100 Hz clip is frame
    // 66150 at any output rate.
    v.position = std::clamp(settings.startSeconds * settings.samples->frequency, 0.0,
                            static_cast<double>(settings.samples->frames));
    v.delayFrames = std::max<int64_t>(0, std::llround(settings.delaySeconds * sampleRate_));
    v.s = std::move(settings);
    // The id taken above is then simply left unused, so ids are unique but may have gaps.
    if (!v.s.loop && v.position >= v.s.samples->frames) return 0;  // started past its end
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// The pointer leads into the vector, so it must not be kept across anything that adds or erases a
// voice.
AudioMixer::Voice* AudioMixer::Find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    const Voice* v = Find(id);
    return v && !v->stopping;
}

bool AudioMixer::IsPlayingOwner(const void* owner) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [owner](const Voice& v) { return v.s.owner == owner && !v.stopping; });
}

bool AudioMixer::IsSounding(VoiceId id) const { return Find(id) != nullptr; }

void AudioMixer::BeginStop(Voice& v, float fadeOut) {
    const float seconds = std::max(fadeOut, kDeclickSeconds);
    // Gain lost per output frame: a 0.5 s fade at 48000 Hz gives 1/24000, and a stop at once gives
    // 1/240, which is 5 ms.
    const float step = 1.0f / (seconds * static_cast<float>(sampleRate_));
    // A second stop may shorten a fade already running, never lengthen it.
    v.fadeStep = v.stopping ? std::max(v.fadeStep, step) : step;
    // Set only after the line above, which reads the old value to tell a first stop from a
    // repeated one.
    v.stopping = true;
}

void AudioMixer::Stop(VoiceId id, float fadeOut) {
    if (Voice* v = Find(id)) BeginStop(*v, fadeOut);
}

void AudioMixer::StopOwner(const void* owner, float fadeOut) {
    for (auto& v : voices_)
        if (v.s.owner == owner) BeginStop(v, fadeOut);
}

void AudioMixer::StopGroup(int group, float fadeOut) {
    for (auto& v : voices_)
        if (v.s.group == group) BeginStop(v, fadeOut);
}

void AudioMixer::StopAll(float fadeOut) {
    for (auto& v : voices_) BeginStop(v, fadeOut);
}

void AudioMixer::Kill(VoiceId id) {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::KillGroup(int group) {
    std::erase_if(voices_, [group](const Voice& v) { return v.s.group == group; });
}

float AudioMixer::pitch(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->s.pitch : 0.0f;
}

void AudioMixer::set_pitch(VoiceId id, float pitch) {
    // At 0 the voice holds its place in the clip; below 0 the position would run backwards off the
    // start of the samples.
    if (Voice* v = Find(id)) v->s.pitch = std::max(0.0f, pitch);
}

float AudioMixer::volume(VoiceId id) const {
    const Voice* v = Find(id);
    return v ? v->s.volume : 0.0f;
}

void AudioMixer::set_volume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) v->s.volume = std::max(0.0f, volume);
}

void AudioMixer::set_loop(VoiceId id, bool loop) {
    if (Voice* v = Find(id)) v->s.loop = loop;
}

void AudioMixer::set_position(VoiceId id, const Vec3& position) {
    if (Voice* v = Find(id)) v->s.position = position;
}

double AudioMixer::time(VoiceId id) const {
    const Voice* v = Find(id);
    if (!v) return 0.0;
    // Samples give a place in the clip rather than the time since the start, so at pitch 2 this
    // grows by two seconds for each second heard.
    return v->s.stream ? v->s.stream->time() : v->position / v->s.samples->frequency;
}

void AudioMixer::set_time(VoiceId id, double seconds) {
    // A seek past the end lands on the last frame instead of ending the voice, and a stream stays
    // where it is.
    if (Voice* v = Find(id); v && !v->s.stream)
        v->position =
            std::clamp(seconds * v->s.samples->frequency, 0.0, static_cast<double>(v->s.samples->frames - 1));
}

void AudioMixer::SetListener(const Vec3& position, const Vec3& right) {
    listenerPosition_ = position;
    const float len = glm::length(right);
    // The axis must have unit length for the dot product in TargetGains to be a plain cosine, so a
    // right vector too short to normalise falls back to +X.
    listenerRight_ = len > 1e-6f ? right / len : Vec3(1, 0, 0);
}

void AudioMixer::TargetGains(const Voice& v, float& left, float& right) const {
    float gain = v.s.volume * (v.s.liveGain ? std::max(0.0f, v.s.liveGain()) : 1.0f);
    left = right = gain;
    if (!v.s.spatial) return;
    const Vec3 offset = v.s.position - listenerPosition_;
    const float d = glm::length(offset);
    // The lower bounds keep both distances above zero and maxD no smaller than minD, whatever the
    // settings say.
    const float minD = std::max(1e-3f, v.s.minDistance);
    const float maxD = std::max(minD, v.s.maxDistance);
    // Inverse distance: with limits of 1 and 500, a source 4 away keeps a quarter of its gain, and
    // from 500 on it stays at 1/500 instead of fading to nothing.
    if (d > minD) gain *= minD / std::min(d, maxD);
    // Balance law: a centred source keeps full level in both ears, a source to one side
    // silences the far ear.
    const float pan = d > 1e-6f ? std::clamp(glm::dot(offset / d, listenerRight_), -1.0f, 1.0f) : 0.0f;
    // A pan of 0.5 halves the left gain and leaves the right one full; at 1 the left is silent.
    left = gain * std::min(1.0f, 1.0f - pan);
    right = gain * std::min(1.0f, 1.0f + pan);
}

namespace {

// Adds `frames` frames of `in` (`ch` channels, downmixed when `mono`) to `out` with gains ramping
// by dL and dR a frame, as the interpolating loop does; steady gains take a loop the compiler
// can vectorise.
void PlainBlock(const float* in, int ch, bool mono, float* out, int frames, float gL, float dL, float gR,
                float dR, float fade) {
    if (dL == 0 && dR == 0) {
        const float l = gL, r = gR;
        if (ch == 1) {
            for (int i = 0; i < frames; ++i) {
                out[2 * i] += in[i] * l * fade;
                out[2 * i + 1] += in[i] * r * fade;
            }
        } else if (!mono) {
            for (int i = 0; i < frames; ++i) {
                out[2 * i] += in[i * ch] * l * fade;
                out[2 * i + 1] += in[i * ch + 1] * r * fade;
            }
        } else {
            for (int i = 0; i < frames; ++i) {
                const float m = 0.5f * (in[i * ch] + in[i * ch + 1]);
                out[2 * i] += m * l * fade;
                out[2 * i + 1] += m * r * fade;
            }
        }
        return;
    }
    for (int i = 0; i < frames; ++i) {
        // The gains step before they are used, so the last frame of the block lands on the target
        // the next block starts from.
        gL += dL;
        gR += dR;
        float l = in[i * ch], r = ch == 1 ? l : in[i * ch + 1];
        if (mono && ch != 1) l = r = 0.5f * (l + r);
        out[2 * i] += l * gL * fade;
        out[2 * i + 1] += r * gR * fade;
    }
}

}  // namespace

// Adds one block of the voice to `out`. A false result makes Render erase the voice, which is how
// both the end of a clip and the end of a fade take effect.
bool AudioMixer::RenderVoice(Voice& v, float* out, int frames) {
    float targetL, targetR;
    TargetGains(v, targetL, targetR);
    // Negative gains mark a voice that has not been rendered yet: it starts at its target instead
    // of ramping up to it.
    if (v.lastLeft < 0) {
        v.lastLeft = targetL;
        v.lastRight = targetR;
    }
    // Render returns early for zero frames, so this never divides by zero.
    const float dL = (targetL - v.lastLeft) / static_cast<float>(frames);
    const float dR = (targetR - v.lastRight) / static_cast<float>(frames);
    float gL = v.lastLeft, gR = v.lastRight;
    v.lastLeft = targetL;
    v.lastRight = targetR;
    if (v.s.stream) return RenderStream(v, out, frames, gL, dL, gR, dR);

    const AudioSamples& s = *v.s.samples;
    const float* data = s.data.data();
    const int64_t total = s.frames;
    const int ch = s.channels;
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875
    // a frame.
    const double step = static_cast<double>(v.s.pitch) * s.frequency / sampleRate_;
    // A spatial sound is a single point, so its channels are averaged before panning; otherwise a
    // source far to the right would lose whatever is in its left channel.
    const bool mono = v.s.spatial || ch == 1;
    const int64_t at = static_cast<int64_t>(v.position);
    // The strict comparison leaves a block that reaches the end to the loop below, which knows how
    // to wrap or stop. In a clip of 5000 frames, blocks of 1024 starting at 0 to 3072 go this way
    // and the one at 4096 does not.
    if (step == 1.0 && !v.stopping && v.delayFrames == 0 && static_cast<double>(at) == v.position &&
        at + frames < total) {
        // The common case of a clip at the output's rate, not fading, inside the clip: every frame
        // is a sample as it is (what the loop below gives with no fraction to interpolate).
        PlainBlock(data + at * ch, ch, mono, out, frames, gL, dL, gR, dR, v.fadeGain);
        v.position += frames;
        return true;
    }
    for (int i = 0; i < frames; ++i) {
        gL += dL;
        gR += dR;
        // The fade runs ahead of the delay check, so a voice stopped while still waiting ends on
        // time and is not held until its delay is over.
        if (v.stopping) {
            v.fadeGain -= v.fadeStep;
            if (v.fadeGain <= kSilent) return false;
        }
        if (v.delayFrames > 0) {
            --v.delayFrames;
            continue;
        }
        const int64_t i0 = static_cast<int64_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i0));
        int64_t i1 = i0 + 1;
        // After the last frame a looping clip blends into its first, which keeps the seam smooth;
        // any other clip holds its last frame instead of reading past the data.
        if (i1 >= total) i1 = v.s.loop ? 0 : i0;
        float l, r;
        if (ch == 1) {
            l = r = data[i0] + (data[i1] - data[i0]) * frac;
        } else {
            const float* a = data + i0 * ch;
            const float* b = data + i1 * ch;
            l = a[0] + (b[0] - a[0]) * frac;
            r = a[1] + (b[1] - a[1]) * frac;
        }
        if (mono && ch != 1) l = r = 0.5f * (l + r);
        out[2 * i] += l * gL * v.fadeGain;
        out[2 * i + 1] += r * gR * v.fadeGain;
        v.position += step;
        if (v.position >= static_cast<double>(total)) {
            if (!v.s.loop) return false;
            // The overshoot is kept, so that loops do not drift: in a clip of 1000 frames,
            // position 1000.5 goes on from 0.5.
            v.position = std::fmod(v.position, static_cast<double>(total));
        }
    }
    return true;
}

void AudioMixer::Skip(int64_t frames) {
    if (frames <= 0) return;
    std::erase_if(voices_, [&](Voice& v) {
        // The fade is measured against all the skipped frames, waiting ones included: from full
        // gain, a step of 1/240 is over well within a skip of 1000.
        if (v.stopping && v.fadeStep > 0 && static_cast<double>(v.fadeGain - kSilent) / v.fadeStep <= frames)
            return true;
        int64_t left = frames;
        // The delay uses up frames first and the clip gets the rest: with 300 still to wait, a
        // skip of 1000 moves the clip by 700.
        const int64_t waited = std::min(left, v.delayFrames);
        v.delayFrames -= waited;
        left -= waited;
        if (v.stopping) v.fadeGain -= v.fadeStep * static_cast<float>(frames);
        // Inverted because a true result here erases the voice.
        if (v.s.stream) return !v.s.stream->Skip(left, sampleRate_);
        const AudioSamples& s = *v.s.samples;
        const double total = static_cast<double>(s.frames);
        v.position += static_cast<double>(left) * v.s.pitch * s.frequency / sampleRate_;
        if (v.position < total) return false;
        if (!v.s.loop) return true;
        v.position = std::fmod(v.position, total);
        return false;
    });
}

bool AudioMixer::RenderStream(Voice& v, float* out, int frames, float gL, float dL, float gR, float dR) {
    int start = 0;
    if (v.delayFrames > 0) {
        start = static_cast<int>(std::min<int64_t>(v.delayFrames, frames));
        v.delayFrames -= start;
        // The ramp spans the whole block, so the silent frames count towards it; without this it
        // would stop short of the target.
        gL += dL * static_cast<float>(start);
        gR += dR * static_cast<float>(start);
    }
    const int want = frames - start;
    // Scratch space that the stream voices use in turn; nothing in it outlasts the call.
    streamBlock_.resize(static_cast<size_t>(frames) * kChannels);
    // What is read is mixed one frame for one, so the stream itself has to deliver at the output's
    // rate.
    const int got = want > 0 ? v.s.stream->Read(streamBlock_.data(), want, sampleRate_) : 0;
    for (int i = 0; i < got; ++i) {
        gL += dL;
        gR += dR;
        if (v.stopping) {
            v.fadeGain -= v.fadeStep;
            if (v.fadeGain <= kSilent) return false;
        }
        float l = streamBlock_[2 * i], r = streamBlock_[2 * i + 1];
        if (v.s.spatial) l = r = 0.5f * (l + r);
        float* o = out + 2 * (start + i);
        o[0] += l * gL * v.fadeGain;
        o[1] += r * gR * v.fadeGain;
    }
    // A short read means the stream has ended, and what it did give is already mixed. A block that
    // lies wholly in the delay wants 0 and gets 0, so the voice lives on.
    return got == want;
}

void AudioMixer::Render(float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
    if (frames <= 0) return;
    // The predicate does the rendering, which works because std::erase_if applies it exactly once
    // to each voice.
    std::erase_if(voices_, [&](Voice& v) { return !RenderVoice(v, out, frames); });
}

}  // namespace arbook
