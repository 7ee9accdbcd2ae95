#pragma once
// Plays a video clip (or a file named by URL) on a scene object: the picture into a texture, its
// sound into the audio mixer, both on one clock.
//
// Clock. In headless runs the engine clock drives every player (VideoService::clock() Engine):
// the picture shown in frame N of a run is always the same, because the main thread waits for
// the decoder when it is behind. In a window (Wall) the player follows the wall clock and drops
// frames that came too late instead of holding the engine up. Time advances in step 6 of the
// frame, from the frame Play() was called in; the playback speed scales it.
//
// Lifetime. Prepare() (or Play() of an unprepared player) starts a decoder thread for the
// source; Stop(), a new source, a clip that is released or destroyed, disabling the component
// and destroying it all stop that thread and free its memory at once. No decoder outlives its
// player.
//
// Rendering. The frame of the current time is uploaded on the main thread into `texture()`
// (the size of the video: a VideoTexture drawing the decoded Y'CbCr planes for the common
// planar formats, else a Texture2D of RGBA pixels, bottom row first) and then, by render mode:
// copied into `targetTexture` (RenderTexture), or set as `targetMaterialProperty` of the own
// material of `targetMaterialRenderer` (MaterialOverride; the renderer on the player's own object
// when that field is empty), or left for the caller to draw (APIOnly; a RawImage shows
// `texture()`).
//
// Events run on the main thread: prepareCompleted and errorReceived in step 10 of the frame the
// preparation ended in, the others in step 6. A handler may stop, seek or destroy the player.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/video/VideoClip.h"
#include "platform/render/AssetRef.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace arbook {

class VideoAudioStream;
class VideoDecoder;
struct VideoQueueItem;

enum class VideoSource { VideoClip, Url };
enum class VideoRenderMode { RenderTexture, MaterialOverride, APIOnly };
enum class VideoAudioOutputMode { None, Direct };

class VideoPlayer;

// Subscribers in order of Add; one removed while the event runs is not called any more.
template <class... Args>
class VideoPlayerEvent {
public:
    int Add(std::function<void(Args...)> handler) {
        handlers_.push_back({next_, std::move(handler)});
        return next_++;
    }
    void Remove(int id) {
        for (auto& h : handlers_)
            if (h.id == id) h.fn = nullptr;
    }
    int count() const {
        int n = 0;
        for (auto& h : handlers_) n += h.fn ? 1 : 0;
        return n;
    }
    void Raise(Args... args) {
        const size_t n = handlers_.size();
        for (size_t i = 0; i < n && i < handlers_.size(); ++i)
            if (auto fn = handlers_[i].fn) fn(args...);
        std::erase_if(handlers_, [](const Handler& h) { return !h.fn; });
    }

private:
    struct Handler {
        int id;
        std::function<void(Args...)> fn;
    };
    std::vector<Handler> handlers_;
    int next_ = 1;
};

class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // Source. Changing the clip, the URL or the source stops the player.
    VideoSource source() const { return source_; }
    void set_source(VideoSource source);
    VideoClip* clip() const { return clip_.get(); }
    const AssetRef<VideoClip>& clipAsset() const { return clip_; }
    // A clip from content (held while set) or from a loader (not held: releasing its handle
    // ends the playback).
    void set_clip(AssetRef<VideoClip> clip);
    const std::string& url() const { return url_; }
    // A file path (relative ones are in the book; "file://" is allowed) or an http(s) URL;
    // sets the source to Url.
    void set_url(std::string url);
    // Whether there is something to play: a live clip or a URL, as the source says.
    bool hasSource() const;

    // Starts playing when the component is enabled, if it has something to play.
    bool playOnAwake = true;
    bool isLooping() const { return isLooping_; }
    void set_isLooping(bool looping);
    // 1 is normal; 0 holds the picture; the sound plays faster or slower with the picture.
    float playbackSpeed() const { return playbackSpeed_; }
    void set_playbackSpeed(float speed);

    VideoRenderMode renderMode = VideoRenderMode::MaterialOverride;
    AssetRef<RenderTexture> targetTexture;
    Ref<Renderer> targetMaterialRenderer;
    std::string targetMaterialProperty = "_MainTex";
    VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
    // Volume and mute of the sound track (only track 0 is played).
    float GetDirectAudioVolume(int track) const { return track == 0 ? volume_ : 0.0f; }
    void SetDirectAudioVolume(int track, float volume);
    bool GetDirectAudioMute(int track) const { return track == 0 && mute_; }
    void SetDirectAudioMute(int track, bool mute);

    // Opens the source and decodes the first frame; isPrepared() and prepareCompleted follow
    // when that frame is in the texture (in the same frame on the engine clock). Does nothing
    // when preparing or prepared already, and nothing but a warning when the player is disabled
    // or has nothing to play.
    void Prepare();
    // True from the first frame's upload until Stop, a new source, or an error.
    bool isPrepared() const { return state_ == State::Prepared; }
    // Plays from the current time, preparing first if needed; after the end of a clip that
    // does not loop, from the start. isPlaying() is true from this call on.
    void Play();
    // Holds the current frame; Play() goes on from it. On an unprepared player it prepares.
    void Pause();
    // Back to the start with nothing prepared: the decoder and the texture are freed, the sound
    // stops. isPlaying() and isPrepared() are false afterwards.
    void Stop();
    // Asked to play and neither paused, stopped, ended nor failed (true while still preparing).
    bool isPlaying() const;
    bool isPaused() const;

    // Seconds into the clip of the frame being shown. Setting it seeks (clamped to the length);
    // the frame at that time is shown once decoded (at once on the engine clock), seekCompleted
    // follows. Only a prepared or preparing player seeks; otherwise the time is where Play starts.
    double time() const { return time_; }
    void set_time(double seconds);
    // Index of the frame in the texture (time × frame rate, rounded), -1 before the first.
    int64_t frame() const { return frame_; }
    // Seeks to the start of frame `index`.
    void set_frame(int64_t index);
    // What the source holds, known once prepared (from the clip before that): frames as the
    // container counts them, seconds, frames a second, and the picture size.
    int64_t frameCount() const;
    double length() const;
    double frameRate() const;
    int width() const;
    int height() const;
    bool canSetTime() const { return true; }

    // The current picture (RenderTexture mode: the target texture); null until prepared.
    Texture* texture() const;

    VideoPlayerEvent<VideoPlayer*> prepareCompleted;
    VideoPlayerEvent<VideoPlayer*> started;
    VideoPlayerEvent<VideoPlayer*> seekCompleted;
    // At the end of the clip, on every pass of a looping one.
    VideoPlayerEvent<VideoPlayer*> loopPointReached;
    // The source cannot be played: missing, not a video, damaged, not decodable. The message
    // names the file; the player is stopped when the handlers run.
    VideoPlayerEvent<VideoPlayer*, const std::string&> errorReceived;

    // For code that plays a clip on this player's behalf and could not get it (an address that
    // does not resolve): logs the error and raises errorReceived as the player's own errors do.
    void ReportError(const std::string& message);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // VideoService only: step 6 (the clock and the frame) and step 10 (preparation).
    void AdvanceFrame(double dt, bool engineClock);
    void CompletePreparation(bool engineClock);

    // For tests: whether a decoder thread is running, and its queue.
    bool hasDecoder() const { return decoder_ != nullptr; }
    const VideoDecoder* decoder() const { return decoder_.get(); }

private:
    enum class State { Idle, Preparing, Prepared, Failed };
    void StartDecoder();
    void FreeDecoder();
    void Fail(const std::string& message);
    void SeekDecoder(double seconds);
    bool TakeFrames(bool engineClock);
    void ReachEnd(const VideoQueueItem& end);
    void Upload(std::unique_ptr<VideoQueueItem> frame);
    void Present();
    void StartSound();
    void StopSound();
    double SoundGain() const;
    std::string sourceName() const;
    std::string sourcePath() const;

    VideoSource source_ = VideoSource::VideoClip;
    AssetRef<VideoClip> clip_;
    std::string url_;
    bool isLooping_ = false;
    float playbackSpeed_ = 1.0f;
    float volume_ = 1.0f;
    bool mute_ = false;

    State state_ = State::Idle;
    bool playRequested_ = false;  // play once prepared, and while prepared: playing
    bool ended_ = false;          // the end of a clip that does not loop was reached
    bool awaitingFirst_ = false;  // the next frame of the expected serial is shown whatever its time
    bool seekPending_ = false;    // seekCompleted is due with that frame
    double time_ = 0.0;
    int64_t frame_ = -1;
    uint64_t seeks_ = 0;
    uint64_t expected_ = 0;  // VideoSerial of the frames to show
    std::shared_ptr<VideoDecoder> decoder_;
    std::unique_ptr<VideoQueueItem> shown_;  // the planar frame whose planes the texture shows
    std::shared_ptr<Texture> texture_;
    std::shared_ptr<VideoAudioStream> sound_;
    VoiceId voice_ = 0;
    Ref<Material> overridden_;  // the material whose property shows the texture
    Ref<Texture> replaced_;     // what that property showed before, given back on Stop
};

}  // namespace arbook
