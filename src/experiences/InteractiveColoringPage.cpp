/*
 * Takes a coloring page item from click to reset. A click starts the capture on the item's own
 * runner and, beside it, a tween that scales the target model up from nothing. When the tween
 * completes, a delay routine on the shared scheduler raises the authored event, waits for the
 * finished flag and asks the page manager to reset. The tween id and the routine handle are the
 * shared state through which the end of a hover or a lost target stops the tween or that scheduled
 * routine. Without a target model the click goes straight to the delay routine.
 */
#include "experiences/InteractiveColoringPage.h"

#include "experiences/ColoringExperience.h"
#include "experiences/RecordProgressHook.h"
#include "experiences/RegionCapture.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveColoringPage, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("renderCamera", &InteractiveColoringPage::renderCamera);
    t.Field("targetObject", &InteractiveColoringPage::targetObject);
    t.Field("regionCapture", &InteractiveColoringPage::regionCapture);
    t.Field("pageManager", &InteractiveColoringPage::pageManager);
    t.Field("experience", &InteractiveColoringPage::experience);
    t.Field("outline", &InteractiveColoringPage::outline);
    t.Method("SetFinished", &InteractiveColoringPage::SetFinished);
    t.Method("TurnOffTarget", &InteractiveColoringPage::TurnOffTarget);
});

void InteractiveColoringPage::Awake() {
    pageExperience = GetComponentInParent<ColoringExperience>(true);
    if (renderCamera) renderCamera->set_enabled(false);
}

void InteractiveColoringPage::HoveringBehavior() {
    if (IsTriggered()) ReticleSwitch::Toggle(false);
    isHovering = true;
}

void InteractiveColoringPage::EndHoveringBehavior() {
    ReticleSwitch::Toggle(true);
    ReticleSwitch::ClearPreviousInteraction();
    isHovering = false;
    // The handle is assigned only once the grow-in has completed. A hover that ends earlier is
    // stopped through id_ below, which keeps GrowInComplete from starting the sequence.
    RoutineScheduler::Instance().Kill(handle_);
    if (id_ != 0) {
        Tweens::Cancel(id_);
        id_ = 0;
    }
}

void InteractiveColoringPage::ClickedBehavior() {
    if (outline) outline->SetActive(false);
    StartRoutine(this, GetImage());
    SceneObject* target = targetObject.get();
    if (!target) {
        StartRoutine(this, ExperienceDelay());
        return;
    }
    Transform* t = target->transform();
    const Vec3 p = t->localPosition();
    // Only the local height is flattened: a model at (2, 5, 3) moves to (2, 0, 3).
    t->set_localPosition(Vec3(p.x, 0, p.z));
    AudioManager::Play(kWhooshAudio);
    // Read before the scale is zeroed; read afterwards, the tween would grow from 0 to 0.
    const Vec3 goal = t->localScale();
    t->set_localScale(Vec3(0));
    Ref<InteractiveColoringPage> self(this);
    id_ = Tweens::Scale(target, goal, kGrowSeconds)
              .SetEase(Ease::OutBack)
              .OnComplete([self] {
                  if (InteractiveColoringPage* item = self.get()) item->GrowInComplete();
              })
              .id();
    // Activated after the scale is 0, so the model does not appear at full size before it grows.
    target->SetActive(true);
    set_IsTriggered(true);
    RecordProgressHook::RegisterStepCompletion(*sceneObject());
    ReticleSwitch::Toggle(false);
}

void InteractiveColoringPage::GrowInComplete() {
    // The tween is over, so a later stop must not try to cancel its id.
    id_ = 0;
    Log::Info("Coloring model " + (targetObject ? targetObject->name() : std::string()) + " grew in");
    handle_ = RoutineScheduler::Instance().Run(ExperienceDelay(), this);
}

void InteractiveColoringPage::TargetLost() {
    RoutineScheduler::Instance().Kill(handle_);
    // The model is hidden: a grow-in still running would complete unseen and start the page's
    // sequence for a page no longer in view.
    if (id_ != 0) {
        Tweens::Cancel(id_);
        id_ = 0;
    }
    set_IsTriggered(false);
    sceneObject()->SetActive(false);
    if (targetObject) targetObject->SetActive(false);
    if (outline) outline->SetActive(true);
}

void InteractiveColoringPage::TurnOffTarget() {
    if (targetObject) targetObject->SetActive(false);
    if (outline) outline->SetActive(true);
}

Routine InteractiveColoringPage::GetImage() {
    if (renderCamera) renderCamera->set_enabled(true);
    // The camera is on only from the click until the end of the frame. The capture runs inside
    // that window, and the camera goes off again even when no region capture is set.
    co_await EndOfFrame{};
    if (regionCapture)
        regionCapture->RenderSingleFrame();
    else
        Log::Error("InteractiveColoringPage on " + sceneObject()->name() + ": no region capture is set");
    if (renderCamera) renderCamera->set_enabled(false);
}

Routine InteractiveColoringPage::ExperienceDelay() {
    co_await NextFrame{};
    co_await NextFrame{};
    experience.Invoke();
    // SetFinished ends this wait. If the routine is killed before that, the page manager is not
    // asked to reset.
    co_await Until{[this] { return finished_; }};
    if (ColoringExperience* page = pageManager.get()) page->ResetExperienceBehavior();
}

}  // namespace arbook
