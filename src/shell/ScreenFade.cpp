/*
 * Fades a full-screen overlay by tweening its image's opacity. Awake registers the one live
 * instance and finds the image, and FadeOut and FadeIn then drive SetOpacity on each tween update.
 * The isFading_ and fadingOut_ flags record the progress and direction of the last fade.
 */
#include "shell/ScreenFade.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"

namespace arbook {

namespace {

Routine FadeInAfter(ScreenFade* self, float delay) {
    co_await Seconds{delay};
    self->FadeIn();
}

}  // namespace

void ScreenFade::Awake() {
    // A duplicate returns before touching instance_, so the first fade stays registered.
    if (instance_ && instance_.get() != this) {
        Destroy(sceneObject());
        return;
    }
    instance_ = this;
    fadeImage_ = fade ? fade->GetComponent<Image>() : nullptr;
    if (fadeInOnStart) StartRoutine(this, FadeInAfter(this, timeBeforeFadeIn));
}

void ScreenFade::OnDestroy() {
    // A duplicate destroyed by Awake also ends here and must not clear the first fade's
    // registration.
    if (instance_.get() == this) instance_.reset();
}

void ScreenFade::SetOpacity(float alpha) {
    if (Image* img = fadeImage_.get()) {
        Color c = img->color();
        c.w = alpha;
        img->set_color(c);
    }
}

bool ScreenFade::isOpaque() const {
    const Image* img = fadeImage_.get();
    // A fade-in also starts at opacity 1, so the direction flag is needed to tell it from a
    // finished fade-out.
    return fadingOut_ && fade && fade->activeInHierarchy() && img && img->color().w >= 1.0f;
}

void ScreenFade::FadeOut(std::function<void()> callback) {
    isFading_ = true;
    fadingOut_ = true;
    SetOpacity(0.0f);
    if (fade) fade->SetActive(true);
    Ref<ScreenFade> self(this);
    Tweens::Value(fade.get(), 0.0f, 1.0f, fadeTime)
        .OnUpdate([self](float a) {
            if (self) self->SetOpacity(a);
        })
        .OnComplete([self, callback = std::move(callback)] {
            // The callback may load a scene and destroy this component, so self is tested only
            // after it has run.
            if (callback) callback();
            if (self) self->isFading_ = false;
        });
}

void ScreenFade::FadeIn(std::function<void()> callback) {
    isFading_ = true;
    fadingOut_ = false;
    SetOpacity(1.0f);
    if (fade) fade->SetActive(true);
    Ref<ScreenFade> self(this);
    Tweens::Value(fade.get(), 1.0f, 0.0f, fadeTime)
        .OnUpdate([self](float a) {
            if (self) self->SetOpacity(a);
        })
        .OnComplete([self, callback = std::move(callback)] {
            if (callback) callback();
            if (!self) return;
            self->isFading_ = false;
            if (self->fade) self->fade->SetActive(false);
        });
}

void ScreenFade::ClearScreenFade() {
    SetOpacity(0.0f);
    isFading_ = false;
}

ARBOOK_REGISTER_COMPONENT(ScreenFade, [](auto& t) {
    t.Field("fadeInOnStart", &ScreenFade::fadeInOnStart);
    t.Field("fade", &ScreenFade::fade);
    t.Field("fadeTime", &ScreenFade::fadeTime);
    t.Field("timeBeforeFadeIn", &ScreenFade::timeBeforeFadeIn);
    // The cast picks the overload without a callback.
    t.Method("FadeIn", static_cast<void (ScreenFade::*)()>(&ScreenFade::FadeIn));
    t.Method("ClearScreenFade", &ScreenFade::ClearScreenFade);
});

}  // namespace arbook
