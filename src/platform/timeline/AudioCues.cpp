/*
 * Hands each timeline audio cue to the installed handler, or logs and drops it.
 */
#include "platform/timeline/AudioCues.h"

#include "platform/core/Log.h"

namespace arbook {

void AudioCues::Play(const std::string& itemId, Object* at) {
    if (!handler_) {
        Log::Info("No audio for the cue '" + itemId + "'");
        return;
    }
    handler_(itemId, at);
}

}  // namespace arbook
