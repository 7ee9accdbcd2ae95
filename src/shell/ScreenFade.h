#pragma once
// The scene's full-screen fade overlay: fades to opaque before a scene is left and back to
// transparent when a scene begins. One per scene; a second one removes its own object.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class Image;

class ScreenFade : public Component {
public:
    // The live fade, or null.
    static ScreenFade* Instance() { return instance_.get(); }

    bool fadeInOnStart = false;
    Ref<SceneObject> fade;  // the overlay whose opacity is tweened
    float fadeTime = 0.5f;
    float timeBeforeFadeIn = 0.0f;

    Image* fadeImage() const { return fadeImage_.get(); }
    bool isFading() const { return isFading_; }
    // The last fade asked for was a fade-out and it has reached opaque.
    bool isOpaque() const;

    void Awake() override;
    void OnDestroy() override;

    // To opaque over fadeTime, linear; `callback` runs when opaque, then isFading clears.
    void FadeOut(std::function<void()> callback);
    void FadeIn() { FadeIn(nullptr); }
    // To transparent; on completion `callback`, isFading clears, and the overlay is hidden.
    void FadeIn(std::function<void()> callback);
    // Transparent at once; a running tween goes on and the overlay stays active.
    void ClearScreenFade();

private:
    void SetOpacity(float alpha);
    static inline Ref<ScreenFade> instance_;
    Ref<Image> fadeImage_;
    bool isFading_ = false;
    bool fadingOut_ = false;  // the last fade asked for
};

}  // namespace arbook
