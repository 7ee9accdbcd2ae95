#pragma once
// The scene's banner for what went wrong (a file that cannot be read, a scene that is not in the
// book): Report logs the error and, when the scene has a banner, shows it on the screen too.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace arbook {

class ErrorBanner : public Component {
public:
    Ref<SceneObject> panel;  // shown with the message
    Ref<Text> message;

    static ErrorBanner* Instance() { return instance_.get(); }
    static void Report(const std::string& error);
    // The last message shown (empty while none is).
    const std::string& shown() const { return shown_; }

    void Awake() override;
    void OnDestroy() override;
    void Hide();

private:
    static inline Ref<ErrorBanner> instance_;
    std::string shown_;
};

}  // namespace arbook
