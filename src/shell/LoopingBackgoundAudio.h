#pragma once
// A page's looping sound: played by a control or a timeline signal, stopped with a fade-out when
// the page is lost or when asked.

#include <functional>
#include <string>

#include "platform/core/Component.h"

namespace arbook {

class LoopingBackgoundAudio : public Component {
public:
    std::string audioName;
    float fadeOutTime = 1.0f;
    // Whether the page's tracking handler was found when created.
    bool hasTrackableHandler() const { return static_cast<bool>(unsubscribe_); }

    void Awake() override;
    void OnDestroy() override;

    void PlayAudio();
    void StopAudio();

private:
    std::function<void()> unsubscribe_;
};

}  // namespace arbook
