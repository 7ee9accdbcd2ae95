#pragma once
// Where timeline audio cues go. The audio module comes after this one, so it installs the
// handler when it starts (AudioCues::set_handler([](const std::string& id, Object* at) {...}));
// without one a cue is dropped with an info line.

#include <functional>
#include <string>

namespace arbook {

class Object;

class AudioCues {
public:
    using Handler = std::function<void(const std::string& itemId, Object* at)>;
    static void set_handler(Handler handler) { handler_ = std::move(handler); }
    static bool hasHandler() { return static_cast<bool>(handler_); }
    // Plays the audio item `itemId`, positioned at `at` (may be null).
    static void Play(const std::string& itemId, Object* at);

private:
    static inline Handler handler_;
};

}  // namespace arbook
