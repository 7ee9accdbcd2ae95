#pragma once
// An authored audio item of the book's catalogue: an id, its clips (sub-items) and how they play.

#include <memory>
#include <string>
#include <vector>

#include "platform/media/AudioClip.h"

namespace arbook {

struct AudioSubItem {
    std::string file;  // as written in the catalogue, relative to it
    float volume = 1.0f;
    float pitch = 1.0f;
    std::shared_ptr<AudioClip> clip;
};

// Which sub-item a play uses.
enum class AudioPickMode {
    Sequence,  // each play takes the next, wrapping
    Random,    // any, but not the same one twice running when there are several
    All,       // every sub-item at once
};

class AudioItem {
public:
    explicit AudioItem(std::string id) : id_(std::move(id)) {}

    const std::string& id() const { return id_; }
    // The volume setting; playing instances follow a change at once.
    float volume() const { return volume_; }
    void set_volume(float v) { volume_ = v < 0 ? 0 : v; }
    float pitch() const { return pitch_; }
    void set_pitch(float p) { pitch_ = p; }
    bool loop() const { return loop_; }
    void set_loop(bool l) { loop_ = l; }
    // Plays at a world position (attenuated and panned from the listener) rather than flat.
    bool spatial() const { return spatial_; }
    void set_spatial(bool s) { spatial_ = s; }
    float minDistance() const { return minDistance_; }
    void set_minDistance(float d) { minDistance_ = d; }
    float maxDistance() const { return maxDistance_; }
    void set_maxDistance(float d) { maxDistance_ = d; }
    AudioPickMode pick() const { return pick_; }
    void set_pick(AudioPickMode m) { pick_ = m; }

    const std::vector<AudioSubItem>& subItems() const { return subItems_; }
    std::vector<AudioSubItem>& subItems() { return subItems_; }

    // Indices of the sub-items the next play uses, by the pick mode.
    std::vector<size_t> NextPick();

private:
    std::string id_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool spatial_ = false;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    AudioPickMode pick_ = AudioPickMode::Sequence;
    std::vector<AudioSubItem> subItems_;
    size_t next_ = 0;
    long last_ = -1;
};

}  // namespace arbook
