/*
 * Plays a video on a scene object. A VideoDecoder works ahead on its own thread, while
 * AdvanceFrame moves time_, takes the frames that have come due and hands the newest to a texture,
 * a render target or a material. Play, Pause and Prepare create the decoder, and
 * CompletePreparation must bring in the first picture before AdvanceFrame takes any more. Player,
 * decoder and sound agree on a position through the serial expected_: a seek or a new pass changes
 * it, and queued items with an older one are recycled unseen. Event listeners may stop or destroy
 * the player, so code that goes on after raising an event checks its state again.
 */
#include "platform/media/video/VideoPlayer.h"

#include <algorithm>
#include <filesystem>

#include "platform/content/AssetDatabase.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioService.h"
#include "platform/media/video/VideoAudioStream.h"
#include "platform/media/video/VideoBlit.h"
#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoService.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(VideoSource, {{"VideoClip", VideoSource::VideoClip}, {"Url", VideoSource::Url}});
ARBOOK_REGISTER_ENUM(VideoRenderMode, {{"RenderTexture", VideoRenderMode::RenderTexture},
                                       {"MaterialOverride", VideoRenderMode::MaterialOverride},
                                       {"APIOnly", VideoRenderMode::APIOnly}});
ARBOOK_REGISTER_ENUM(VideoAudioOutputMode,
                     {{"None", VideoAudioOutputMode::None}, {"Direct", VideoAudioOutputMode::Direct}});

namespace {

// Two times closer than this are the same instant (sums of engine steps round).
constexpr double kTimeEpsilon = 1e-6;
// How long the engine clock waits for the decoder before calling the file stuck.
constexpr double kDecodeTimeout = 10.0;

}  // namespace

// Properties go through setters because a change has to reach the decoder, the sound or the
// playback state. Plain fields are read when next needed: a new renderMode counts from the next
// picture, but audioOutputMode decides whether sound is decoded only when a decoder is started.
ARBOOK_REGISTER_COMPONENT(VideoPlayer, [](auto& t) {
    t.Property("source", &VideoPlayer::source, &VideoPlayer::set_source);
    t.Property("clip", &VideoPlayer::clipAsset, &VideoPlayer::set_clip);
    t.Property("url", &VideoPlayer::url, &VideoPlayer::set_url);
    t.Field("playOnAwake", &VideoPlayer::playOnAwake);
    t.Property("isLooping", &VideoPlayer::isLooping, &VideoPlayer::set_isLooping);
    t.Property("playbackSpeed", &VideoPlayer::playbackSpeed, &VideoPlayer::set_playbackSpeed);
    t.Field("renderMode", &VideoPlayer::renderMode);
    t.Field("targetTexture", &VideoPlayer::targetTexture);
    t.Field("targetMaterialRenderer", &VideoPlayer::targetMaterialRenderer);
    t.Field("targetMaterialProperty", &VideoPlayer::targetMaterialProperty);
    t.Field("audioOutputMode", &VideoPlayer::audioOutputMode);
    t.Method("Prepare", &VideoPlayer::Prepare);
    t.Method("Play", &VideoPlayer::Play);
    t.Method("Pause", &VideoPlayer::Pause);
    t.Method("Stop", &VideoPlayer::Stop);
});

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    FreeDecoder();
    StopSound();
}

void VideoPlayer::Awake() { Engine::Get().Service<VideoService>().Add(this); }

void VideoPlayer::OnEnable() {
    // Runs on every enable, not just the first. OnDisable has reset the position by then, so
    // playback starts from the beginning.
    if (playOnAwake && hasSource()) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::OnDestroy() {
    Stop();
    // Both lookups allow for null, so the player can still be destroyed when the engine or the
    // service is already gone.
    if (Engine* e = Engine::Current())
        if (auto* service = e->FindService<VideoService>()) service->Remove(this);
}

// Source.

void VideoPlayer::set_source(VideoSource source) {
    if (source == source_) return;
    Stop();
    source_ = source;
}

void VideoPlayer::set_clip(AssetRef<VideoClip> clip) {
    // Assigning the clip that is already the current source leaves playback running. The same clip
    // assigned while the URL is the source does stop it, because the source changes.
    if (clip.get() != clip_.get() || source_ != VideoSource::VideoClip) Stop();
    clip_ = std::move(clip);
    source_ = VideoSource::VideoClip;
}

void VideoPlayer::set_url(std::string url) {
    if (url != url_ || source_ != VideoSource::Url) Stop();
    url_ = std::move(url);
    source_ = VideoSource::Url;
}

bool VideoPlayer::hasSource() const {
    return source_ == VideoSource::VideoClip ? bool(clip_) : !url_.empty();
}

std::string VideoPlayer::sourceName() const {
    if (source_ == VideoSource::VideoClip) return clip_ ? clip_->originalPath() : std::string();
    return url_;
}

std::string VideoPlayer::sourcePath() const {
    if (source_ == VideoSource::VideoClip) return clip_ ? clip_->fullPath() : std::string();
    std::string path = url_;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    // Web addresses must leave here, since the check below would take them for relative paths and
    // send them to the asset database.
    if (path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0) return path;
    if (std::filesystem::path(path).is_relative())
        if (Engine* e = Engine::Current())
            if (auto* db = e->FindService<AssetDatabase>()) return db->FullPath(path);
    return path;
}

void VideoPlayer::set_isLooping(bool looping) {
    isLooping_ = looping;
    if (decoder_) decoder_->SetLooping(looping);
}

void VideoPlayer::set_playbackSpeed(float speed) {
    // Negative speeds become 0, which holds the picture while isPlaying stays true. With 0 as the
    // first argument, std::max also turns NaN into 0.
    playbackSpeed_ = std::max(0.0f, speed);
    if (sound_) sound_->set_speed(playbackSpeed_);
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
    if (track != 0) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (Engine* e = Engine::Current())
        if (auto* audio = e->FindService<AudioService>()) audio->mixer().set_volume(voice_, SoundGain());
}

void VideoPlayer::SetDirectAudioMute(int track, bool mute) {
    if (track != 0) return;
    mute_ = mute;
    // Called only to push the new gain to the mixer. volume_ is left as it was, so a volume of 0.6
    // comes back as 0.6 after unmuting.
    SetDirectAudioVolume(0, volume_);
}

double VideoPlayer::SoundGain() const { return mute_ ? 0.0 : volume_; }

// What the source holds.

int64_t VideoPlayer::frameCount() const {
    // Prepared implies a live decoder whose info is valid. Before that a clip answers from its own
    // data and a URL can only answer 0; length, frameRate, width and height follow the same rule.
    if (state_ == State::Prepared) return decoder_->info().frameCount;
    return source_ == VideoSource::VideoClip && clip_ ? clip_->frameCount() : 0;
}

double VideoPlayer::length() const {
    if (state_ == State::Prepared) return decoder_->info().length;
    return source_ == VideoSource::VideoClip && clip_ ? clip_->length() : 0.0;
}

double VideoPlayer::frameRate() const {
    if (state_ == State::Prepared) return decoder_->info().frameRate;
    return source_ == VideoSource::VideoClip && clip_ ? clip_->frameRate() : 0.0;
}

int VideoPlayer::width() const {
    if (state_ == State::Prepared) return decoder_->info().width;
    return source_ == VideoSource::VideoClip && clip_ ? clip_->width() : 0;
}

int VideoPlayer::height() const {
    if (state_ == State::Prepared) return decoder_->info().height;
    return source_ == VideoSource::VideoClip && clip_ ? clip_->height() : 0;
}

Texture* VideoPlayer::texture() const {
    if (state_ != State::Prepared) return nullptr;
    if (renderMode == VideoRenderMode::RenderTexture && targetTexture) return targetTexture.get();
    return texture_.get();
}

// Control.

void VideoPlayer::StartDecoder() {
    // Expects that no decoder exists. The options are copied here, so of the later changes only
    // looping is passed on to the running decoder.
    VideoDecoderOptions o;
    o.path = sourcePath();
    o.name = sourceName();
    o.decodeAudio = audioOutputMode == VideoAudioOutputMode::Direct;
    if (Engine* e = Engine::Current()) o.audioRate = e->Service<AudioService>().mixer().sampleRate();
    o.looping = isLooping_;
    o.dropLateFrames = VideoService::clock() == VideoClock::Wall;
    // Serials start again from 0 with each decoder, so nothing counted for an earlier one carries
    // over.
    seeks_ = 0;
    expected_ = VideoSerialOf(0, 0);
    decoder_ = std::make_shared<VideoDecoder>(std::move(o));
    state_ = State::Preparing;
    awaitingFirst_ = true;
    seekPending_ = false;
    // time_ is above 0 when set_time was called before there was a decoder; the position was only
    // stored then and is applied now.
    if (time_ > 0) SeekDecoder(time_);
}

void VideoPlayer::FreeDecoder() {
    // The texture keeps its last picture on the device; its planes go with the frame.
    if (auto* t = dynamic_cast<VideoTexture*>(texture_.get())) t->ReleasePlanes();
    // Must follow ReleasePlanes: the texture's planes point into the decoded picture this item
    // holds.
    shown_.reset();
    decoder_.reset();  // joins the worker
}

void VideoPlayer::Prepare() {
    if (decoder_) return;
    if (!isActiveAndEnabled()) {
        Log::Warning("Video player \"" + (sceneObject() ? sceneObject()->name() : name()) +
                     "\" cannot prepare while it is disabled");
        return;
    }
    if (!hasSource()) {
        Log::Warning("Video player \"" + sceneObject()->name() +
                     "\" has nothing to prepare (no clip or URL)");
        return;
    }
    ended_ = false;
    StartDecoder();
}

void VideoPlayer::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("Video player \"" + (sceneObject() ? sceneObject()->name() : name()) +
                     "\" cannot play while it is disabled");
        return;
    }
    if (!decoder_) {
        if (!hasSource()) {
            Log::Warning("Video player \"" + sceneObject()->name() +
                         "\" has nothing to play (no clip or URL)");
            return;
        }
        ended_ = false;
        // Set before the decoder starts. Opening goes on in the background, and
        // CompletePreparation reads this flag to start the sound and raise started.
        playRequested_ = true;
        StartDecoder();
        return;
    }
    if (ended_) {
        ended_ = false;
        time_ = 0.0;
        SeekDecoder(0.0);
    }
    const bool wasPlaying = playRequested_;
    playRequested_ = true;
    // While still preparing, only the request is recorded. wasPlaying keeps a second Play during
    // playback from raising started again.
    if (state_ == State::Prepared && !wasPlaying) {
        StartSound();
        started.Raise(this);
    }
}

void VideoPlayer::Pause() {
    if (!decoder_) {
        if (!hasSource() || !isActiveAndEnabled()) return;
        ended_ = false;
        // Pausing an idle player prepares it, so it comes up holding its first picture.
        StartDecoder();
    }
    playRequested_ = false;
    if (sound_) sound_->set_paused(true);
}

void VideoPlayer::Stop() {
    FreeDecoder();
    StopSound();
    state_ = State::Idle;
    playRequested_ = false;
    ended_ = false;
    awaitingFirst_ = false;
    seekPending_ = false;
    time_ = 0.0;
    frame_ = -1;
    // The material gets back the picture it had before the video (a screen's poster, say).
    if (Material* m = overridden_.get(); m && m->GetTexture(targetMaterialProperty) == texture_.get())
        m->SetTexture(targetMaterialProperty, replaced_.get());
    overridden_.reset();
    replaced_.reset();
    // Cleared last, because the check above needs it to tell whether the material still shows this
    // video. A picture that someone else has set meanwhile is left in place.
    texture_.reset();
}

// Also true while the file is still being prepared after Play.
bool VideoPlayer::isPlaying() const { return decoder_ && playRequested_ && !ended_; }

// Also true after a bare Prepare, since nobody has asked for playback yet.
bool VideoPlayer::isPaused() const { return decoder_ && !playRequested_ && !ended_; }

void VideoPlayer::set_time(double seconds) {
    const double len = length();
    seconds = std::max(0.0, seconds);
    // An unknown length is 0 and sets no upper limit.
    if (len > 0) seconds = std::min(seconds, len);
    time_ = seconds;
    ended_ = false;
    if (decoder_) SeekDecoder(seconds);
}

void VideoPlayer::set_frame(int64_t index) {
    const double rate = frameRate();
    // Frame 75 at 25 frames a second seeks to 3.0 s. Without a known rate the call does nothing,
    // as for a URL that is not prepared yet.
    if (rate > 0) set_time(static_cast<double>(std::max<int64_t>(0, index)) / rate);
}

void VideoPlayer::SeekDecoder(double seconds) {
    // The seek count sits above the 24 pass bits, so the first seek gives 16777216, higher than
    // the passes of seek 0 before it. That lets TakeFrames recognise stale items with a plain
    // less-than.
    expected_ = VideoSerialOf(++seeks_, 0);
    decoder_->Seek(seconds, expected_);
    awaitingFirst_ = true;
    // A seek during preparation is part of preparing and raises no seekCompleted.
    seekPending_ = state_ == State::Prepared;
    if (sound_) sound_->Restart(expected_, seconds);
}

void VideoPlayer::ReportError(const std::string& message) {
    // Stops before raising the event, so a listener finds an idle player and can start another
    // source at once.
    Stop();
    Log::Error(message);
    errorReceived.Raise(this, message);
}

void VideoPlayer::Fail(const std::string& why) {
    const std::string owner = sceneObject() ? sceneObject()->name() : name();
    // `why` begins with the quoted file name, giving for example: Video player "Screen" cannot
    // play "intro.mp4": it did not open in time.
    ReportError("Video player \"" + owner + "\" cannot play " + why);
}

// Sound.

void VideoPlayer::StartSound() {
    if (sound_) {
        sound_->set_paused(false);
        return;
    }
    if (audioOutputMode != VideoAudioOutputMode::Direct || !decoder_ || !decoder_->hasAudio()) return;
    Engine* e = Engine::Current();
    if (!e) return;
    sound_ = std::make_shared<VideoAudioStream>(decoder_, VideoService::clock() == VideoClock::Engine);
    // Position and speed are set before the mixer gets the stream, so its first read is already at
    // time_.
    sound_->Restart(expected_, time_);
    sound_->set_speed(playbackSpeed_);
    VoiceSettings s;
    s.stream = sound_;
    s.owner = this;
    s.group = kSourceVoices;
    s.volume = static_cast<float>(SoundGain());
    voice_ = e->Service<AudioService>().mixer().Play(std::move(s));
}

void VideoPlayer::StopSound() {
    if (voice_)
        if (Engine* e = Engine::Current())
            if (auto* audio = e->FindService<AudioService>()) audio->mixer().Stop(voice_, 0.0f);
    voice_ = 0;
    sound_.reset();
}

// The frame loop.

void VideoPlayer::CompletePreparation(bool engineClock) {
    if (state_ != State::Preparing || !decoder_) return;
    // The engine clock blocks here until the file is open. The wall clock only looks, and returns
    // to try again on a later call.
    const VideoDecoder::State st = decoder_->state(engineClock, kDecodeTimeout);
    if (st == VideoDecoder::State::Opening) {
        if (engineClock) Fail("\"" + sourceName() + "\": it did not open in time");
        return;
    }
    if (st == VideoDecoder::State::Failed) return Fail(decoder_->error());
    for (;;) {
        VideoQueueItem* f = decoder_->Front(engineClock, kDecodeTimeout);
        if (!f) {
            if (engineClock) Fail("\"" + sourceName() + "\": its first picture did not decode in time");
            return;
        }
        // Left over from before a seek made during preparation.
        if (f->serial != expected_) {
            decoder_->Recycle(decoder_->PopFront());
            continue;
        }
        if (f->kind == VideoQueueItem::Kind::End)
            return Fail(f->error.empty() ? "\"" + sourceName() + "\": no picture in the file" : f->error);
        break;
    }
    // Uploaded before the state changes, so texture() has a picture when prepareCompleted is
    // raised.
    Upload(decoder_->PopFront());
    awaitingFirst_ = false;
    seekPending_ = false;
    state_ = State::Prepared;
    Ref<VideoPlayer> self(this);
    prepareCompleted.Raise(this);
    if (!self || state_ != State::Prepared) return;
    if (playRequested_) {
        StartSound();
        started.Raise(this);
    } else if (sound_) {
        sound_->set_paused(true);
    }
}

void VideoPlayer::AdvanceFrame(double dt, bool engineClock) {
    if (!decoder_) return;
    // A clip released by its loader ends the playback and frees the decoder.
    if (source_ == VideoSource::VideoClip && !clip_) return Stop();
    if (state_ != State::Prepared) return;
    // Time moves only while playing, by 0.03 s for a dt of 0.02 at speed 1.5. Frames are taken
    // below even when paused, so that a seek shows its picture.
    if (isPlaying()) time_ += dt * playbackSpeed_;
    if (!TakeFrames(engineClock)) return;
    if (!engineClock && decoder_) {
        decoder_->PublishClock(expected_, time_);
        const double rate = frameRate();
        if (sound_ && isPlaying()) sound_->SyncTo(expected_, time_, rate > 0 ? 1.0 / rate : 0.04);
    }
}

// Takes every frame due by time_ but uploads only the newest. At 25 frames a second and time_
// 0.10, the frames at 0, 0.04 and 0.08 are taken, the last is shown and 0.12 stays queued. Returns
// false once playback has ended, failed or been stopped.
bool VideoPlayer::TakeFrames(bool engineClock) {
    Ref<VideoPlayer> self(this);
    std::unique_ptr<VideoQueueItem> latest;
    auto flush = [&] {
        if (!latest) return;
        Upload(std::move(latest));
        if (seekPending_) {
            // Cleared before the event: a listener that seeks again sets it anew, and clearing it
            // afterwards would lose that seek.
            seekPending_ = false;
            seekCompleted.Raise(this);
        }
    };
    for (;;) {
        if (!self || !decoder_) return false;
        VideoQueueItem* f = decoder_->Front(engineClock, kDecodeTimeout);
        if (!f) {
            if (engineClock) {
                Fail("\"" + sourceName() + "\": decoding stalled");
                return false;
            }
            break;
        }
        if (f->serial < expected_) {
            decoder_->Recycle(decoder_->PopFront());
            continue;
        }
        if (f->serial > expected_) break;
        if (f->kind == VideoQueueItem::Kind::End) {
            if (!f->error.empty()) {
                // Copied because flush can raise seekCompleted, and a listener that stops the
                // player frees the queue with this item in it.
                const std::string error = f->error;
                flush();
                if (self) Fail(error);
                return false;
            }
            if (time_ + kTimeEpsilon < f->endTime) break;  // the last picture shows until the end
            // Popped first, so the item outlives whatever a listener does during flush. The flush
            // then puts up the last picture before loopPointReached is raised.
            std::unique_ptr<VideoQueueItem> end = decoder_->PopFront();
            flush();
            if (!self || !decoder_) return false;
            ReachEnd(*end);
            if (!self || !decoder_ || ended_) return false;
            continue;
        }
        // The first frame after a seek or loop is the one showing at that position, so it is taken
        // whatever its time.
        if (awaitingFirst_ || f->time <= time_ + kTimeEpsilon) {
            if (latest) decoder_->Recycle(std::move(latest));
            latest = decoder_->PopFront();
            awaitingFirst_ = false;
            continue;
        }
        break;
    }
    flush();
    return self && decoder_;
}

void VideoPlayer::ReachEnd(const VideoQueueItem& end) {
    if (isLooping_) {
        // When the worker has already gone on into the next pass, its serial is just one higher.
        // Otherwise it stopped at the end, for instance because looping was switched on late, and
        // needs a seek back to 0.
        const VideoSerial next = end.continues ? NextPass(expected_) : VideoSerialOf(++seeks_, 0);
        if (!end.continues) decoder_->Seek(0.0, next);
        // Must come before expected_ changes, since the sound needs both the serial that ends and
        // the one that follows.
        if (sound_) sound_->SetEnd(expected_, end.endTime, true, next);
        expected_ = next;
        // The overshoot carries into the next pass: time_ 10.03 with an end at 10.0 continues at
        // 0.03, so loops do not drift.
        time_ = std::max(0.0, time_ - end.endTime);
        awaitingFirst_ = true;
    } else {
        if (sound_) sound_->SetEnd(expected_, end.endTime, false, 0);
        time_ = end.endTime;
        ended_ = true;
    }
    loopPointReached.Raise(this);
}

void VideoPlayer::Upload(std::unique_ptr<VideoQueueItem> frame) {
    if (!frame) return;
    if (frame->planar) {
        auto* t = dynamic_cast<VideoTexture*>(texture_.get());
        // Null when there is no texture yet, or when the last picture was a converted one in a
        // Texture2D.
        if (!t) {
            auto made = std::make_shared<VideoTexture>("VideoTexture " + sourceName());
            t = made.get();
            texture_ = std::move(made);
        }
        t->SetFrame(frame->yuv);
        // The texture reads the new frame's planes from now on; the previous frame goes back.
        std::swap(shown_, frame);
    } else {
        auto* t = dynamic_cast<Texture2D*>(texture_.get());
        if (!t || t->width() != frame->width || t->height() != frame->height) {
            auto made = std::make_shared<Texture2D>(frame->width, frame->height, TextureFormat::RGBA32, false,
                                                    "VideoTexture " + sourceName());
            made->wrapMode = TextureWrapMode::Clamp;
            t = made.get();
            texture_ = std::move(made);
        }
        t->opaqueByConstruction = frame->opaque;
        t->SwapPixels32(frame->pixels);
        t->Apply(false);
        // A planar picture still held from before is no longer read by any texture here, so its
        // memory goes back.
        if (shown_ && decoder_) decoder_->Recycle(std::move(shown_));
        shown_.reset();
    }
    // After a planar upload the swap has left the new picture in shown_ and the previous one, or
    // null, in frame. After a converted one shown_ is empty and frame is still the new picture.
    frame_ = shown_ ? shown_->index : frame->index;
    if (decoder_) decoder_->Recycle(std::move(frame));
    Present();
}

void VideoPlayer::Present() {
    switch (renderMode) {
        case VideoRenderMode::RenderTexture:
            if (RenderTexture* target = targetTexture.get()) VideoBlit::Copy(*texture_, *target);
            break;
        case VideoRenderMode::MaterialOverride: {
            Renderer* r = targetMaterialRenderer ? targetMaterialRenderer.get() : GetComponent<Renderer>();
            if (!r) break;
            if (Material* m = r->material()) {
                if (m != overridden_.get()) {
                    Texture* had = m->GetTexture(targetMaterialProperty);
                    // Remembered once per material, when it is first taken over. The video's own
                    // texture is never stored, or Stop would put it back as the earlier picture.
                    replaced_ = had == texture_.get() ? nullptr : had;
                }
                m->SetTexture(targetMaterialProperty, texture_.get());
                overridden_ = m;
            }
            break;
        }
        case VideoRenderMode::APIOnly:
            break;
    }
}

}  // namespace arbook
