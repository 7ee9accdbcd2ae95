/*
 * Fills an indicator while an item is gazed at and clicks the item when it is full. Hovering is
 * called repeatedly and starts the tween at most once; its completion clicks the item and
 * remembers it in previousGazeInteraction, so that a gaze resting there does not click again.
 * EndHovering cancels the fill and forgets both items.
 */
#include "gaze/GazeReticle.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/tween/Tweens.h"
#include "tracking/ExperienceHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(GazeReticle, [](auto& t) {
    t.Field("reticle", &GazeReticle::reticle);
    t.Field("selectionIndicator", &GazeReticle::selectionIndicator);
    t.Field("timeToComplete", &GazeReticle::timeToComplete);
    t.Field("isOn", &GazeReticle::isOn);
    t.Method("ToggleOnOff", &GazeReticle::ToggleOnOff);
    t.Method("Reset", &GazeReticle::Reset);
    t.Method("CancelFill", &GazeReticle::CancelFill);
});

namespace {
// Experience control shows the reticle on a found page and hides it on a lost one.
const bool kReticleHooked = [] {
    // Set during static initialization, before a reticle need exist, so the hook looks up the
    // instance on each call.
    ExperienceHooks::toggleReticle = [](bool on) {
        if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(on);
    };
    return true;
}();
}  // namespace

GazeReticle* GazeReticle::instance() {
    // The search is repeated whenever the remembered reticle is gone, for example after a scene
    // change. The result is null if there is no engine or no reticle.
    if (!_instance) {
        Engine* engine = Engine::Current();
        _instance = engine ? engine->FindObjectOfType<GazeReticle>() : nullptr;
    }
    return _instance.get();
}

void GazeReticle::Awake() { ToggleOnOff(isOn); }

void GazeReticle::ToggleOnOff(bool state) {
    isOn = state;
    if (SceneObject* visible = reticle.get()) visible->SetActive(state);
}

void GazeReticle::Hovering(IGazeInteraction* hoveringObject) {
    gazeInteraction = hoveringObject;
    IGazeInteraction* item = gazeInteraction.get();
    if (!item) return;
    item->Hovering();
    // The hover may have destroyed the item; only a live one is filled.
    if (gazeInteraction && !item->IsTriggered() && !(previousGazeInteraction == item)) FillTween();
}

// Forgetting the previous item as well lets the same item be filled and clicked again on a new
// gaze.
void GazeReticle::EndHovering(IGazeInteraction* lastObject) {
    if (lastObject) lastObject->EndHovering();
    CancelFill();
    gazeInteraction.reset();
    previousGazeInteraction.reset();
}

// Forgets the items but leaves a running fill alone; CancelFill is what stops one.
void GazeReticle::Reset() {
    gazeInteraction.reset();
    previousGazeInteraction.reset();
}

void GazeReticle::FillTween() {
    // Hovering may ask on each frame, and restarting the tween each time would keep the fill from
    // ever completing.
    if (isTweening) return;
    isTweening = true;
    controlTween = Tweens::Value(sceneObject(), 0.0f, 1.0f, timeToComplete)
                       .OnUpdate([this](float amount) { SetFill(amount); })
                       .OnComplete([this] {
                           // Noted before the click, because afterwards the item or this reticle
                           // may no longer exist.
                           previousGazeInteraction = gazeInteraction;
                           Ref<GazeReticle> self(this);
                           if (IGazeInteraction* item = gazeInteraction.get()) item->Clicked();
                           // A click may leave the scene, reticle and all.
                           if (self) CancelFill();
                       })
                       .id();
}

// Also called after a completed fill, where it empties the indicator and clears isTweening so that
// the next item can be filled.
void GazeReticle::CancelFill() {
    if (!isTweening) return;
    isTweening = false;
    Tweens::Cancel(sceneObject());
    SetFill(0.0f);
}

void GazeReticle::SetFill(float amount) {
    if (Image* indicator = selectionIndicator.get()) indicator->set_fillAmount(amount);
}

}  // namespace arbook
