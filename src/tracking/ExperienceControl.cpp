/*
 * Turns a page's found and lost events into intro playback, experience changes and moves of the
 * shared overlays. A found page takes over currentController, connects the overlays and enters
 * PlayExperience, which either starts the intro with IntroWait behind it or turns the experiences
 * on at once. A loss undoes this and stops a running intro. introPlayed_ belongs to one
 * controller, while currentController and lastExperience are static and carry the history between
 * pages. The page numbers they compare are assigned by ImageTargetManager::Awake.
 */
#include "tracking/ExperienceControl.h"

#include <string>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/RoutineRunner.h"
#include "tracking/ExperienceHooks.h"
#include "tracking/ImageTargetManager.h"

namespace arbook {

// A named struct rather than code in the registration lambda, because ExperienceControl can
// befriend it; TurnOnButtons and TurnOffButtons are private.
struct ExperienceControlRegistration {
    template <class T>
    static void Describe(T& t) {
        t.Field("linked", &ExperienceControl::linked);
        t.Field("numberOff", &ExperienceControl::numberOff);
        t.Field("playableDirector", &ExperienceControl::playableDirector);
        t.Field("usesReticle", &ExperienceControl::usesReticle);
        t.Field("resetExperienceOnTargetLost", &ExperienceControl::resetExperienceOnTargetLost);
        t.Field("backButtonAnchorOverride", &ExperienceControl::backButtonAnchorOverride);
        t.Method("TrackingFound", &ExperienceControl::TrackingFound);
        t.Method("TrackingLost", &ExperienceControl::TrackingLost);
        t.Method("PlayExperience", &ExperienceControl::PlayExperience);
        t.Method("SkipExperience", &ExperienceControl::SkipExperience);
        t.Method("TurnOnButtons", &ExperienceControl::TurnOnButtons);
        t.Method("TurnOffButtons", &ExperienceControl::TurnOffButtons);
        t.Method("ClearController", [](ExperienceControl&) { ExperienceControl::ClearController(); });
    }
};

ARBOOK_REGISTER_COMPONENT(ExperienceControl, [](auto& t) { ExperienceControlRegistration::Describe(t); });

void ExperienceControl::Awake() {
    trackableHandler = GetComponentInChildren<ExtendedTrackableEventHandler>(true);
    if (auto* handler = trackableHandler.get()) {
        foundSubscription_ = handler->TrackingFound.Subscribe([this] { TrackingFound(); });
        lostSubscription_ = handler->TrackingLost.Subscribe([this] { TrackingLost(); });
        imageTarget = handler->transform();
    } else {
        Log::Warning(
            "ExperienceControl on '" + sceneObject()->name() +
            "' has no ExtendedTrackableEventHandler on its object or below; the page is never found");
    }
    pageExperienceCollection = std::make_unique<PageExperienceCollection>(GetComponents<PageExperience>());
    if (auto* buttons = ExperienceHooks::buttons()) buttons->Disable();
}

// Puts the page in its lost state from the outset: overlays disconnected, buttons and reticle off,
// and the page experiences told that the target is away.
void ExperienceControl::Start() { TrackingLost(); }

// The subscribed lambdas capture this, so they must not outlive the controller. If the handler has
// gone first, there is nothing left to unsubscribe from.
void ExperienceControl::OnDestroy() {
    if (auto* handler = trackableHandler.get()) {
        handler->TrackingFound.Unsubscribe(foundSubscription_);
        handler->TrackingLost.Unsubscribe(lostSubscription_);
    }
    // The record goes stale with this controller and keeps the number it had last.
    if (currentController.live() == this) currentController.UpdateNumber(experienceNumber);
}

// numberOff is a signed distance between page numbers: page 4 with numberOff 1 looks up index 5,
// and that page needs -1 to point back. With five pages, index 5 is out of range, so the result is
// null.
ExperienceControl* ExperienceControl::Partner() const {
    const int index = experienceNumber + numberOff;
    ImageTargetManager* manager = ImageTargetManager::Instance.get();
    ExperienceControl* partner = nullptr;
    if (manager && index >= 0 && index < static_cast<int>(manager->experiences.size()))
        partner = manager->experiences[index].get();
    if (!partner)
        Log::Warning("ExperienceControl on '" + sceneObject()->name() + "' is linked to page " +
                     std::to_string(index) + ", which holds no page controller; its intro is not shared");
    return partner;
}

void ExperienceControl::ReticleOn() const { ExperienceHooks::ToggleReticle(true); }

void ExperienceControl::TrackingFound() {
    // A linked page replays its intro once a page outside the pair has played. For page 4 with
    // numberOff 1, a lastExperience of 7 clears the flag, while 4 or 5 keeps it. This runs before
    // the transition check, so it takes effect even when the found itself is ignored.
    if (linked && lastExperience != experienceNumber && lastExperience != experienceNumber + numberOff)
        introPlayed_ = false;
    // During a VR transition the found is dropped before the record, overlays or timeline are
    // touched.
    if (ExperienceHooks::isTransitioning()) return;

    // Finding the page already in charge again skips this block, so its own introPlayed_ decides
    // whether the intro runs.
    if (currentController.live() != this) {
        if (ExperienceControl* live = currentController.live()) {
            if (linked) {
                // The partner's flag must be read before the live controller's flag is cleared
                // below, since the live controller is often the partner itself. In the other order
                // the shared intro would replay.
                if (ExperienceControl* partner = Partner(); partner && partner->introPlayed_)
                    introPlayed_ = true;
            }
            // The page giving up charge forgets its intro, so coming back to it later plays the
            // intro again unless a linked partner passes the flag on.
            live->introPlayed_ = false;
        } else if (currentController.stale()) {
            // The previous controller was destroyed, so only its number is left to compare. With a
            // stale number of 4, a new controller for page 4 skips its intro, and so does a linked
            // page 3 whose numberOff is 1.
            if (currentController.number() == experienceNumber) introPlayed_ = true;
            if (linked && currentController.number() == experienceNumber + numberOff) introPlayed_ = true;
        }
        currentController.Set(this, experienceNumber);
    }

    ReticleOn();
    if (auto* particles = ExperienceHooks::particles()) particles->ConnectToExperience(imageTarget.get());
    if (auto* anchor = ExperienceHooks::backButton()) {
        anchor->ConnectToExperience(this);
        // Applied after ConnectToExperience so that the page's own placement replaces the one the
        // anchor was just given.
        Transform* override = backButtonAnchorOverride.get();
        Transform* anchorTransform = anchor->anchorTransform();
        if (override && anchorTransform) {
            anchorTransform->set_position(override->localPosition());
            anchorTransform->set_localScale(override->localScale());
        }
    }
    PlayExperience();
}

void ExperienceControl::PlayExperience() {
    if (auto* buttons = ExperienceHooks::buttons()) buttons->Disable();
    // Shared by all pages: the next linked page to be found compares it with its own and its
    // partner's number.
    lastExperience = experienceNumber;
    TimelinePlayer* director = playableDirector.get();
    // A page without a timeline has nothing to wait for and goes straight to its experiences, even
    // if resetExperienceOnTargetLost cleared the flag.
    if (!director) introPlayed_ = true;
    if (director && !introPlayed_) {
        director->Play();
        // A wait left from an earlier found could no longer be stopped on loss and would turn
        // the experiences on while the page is away.
        if (introWaitRoutine) StopRoutine(this, introWaitRoutine);
        introWaitRoutine = StartRoutine(this, IntroWait());
        pageExperienceCollection->TurnOffExperiences();
        return;
    }
    pageExperienceCollection->IntroComplete();
    if (usesReticle) ReticleOn();
    pageExperienceCollection->TurnOnExperiences();
}

// Waits for the timeline to stop playing, then reports the intro as complete. The player is looked
// up afresh at each check, so one that is destroyed meanwhile ends the wait instead of being
// dereferenced.
Routine ExperienceControl::IntroWait() {
    co_await While{[this] {
        TimelinePlayer* director = playableDirector.get();
        return director && director->isPlaying();
    }};
    // If the player is gone or has no asset, the flag stays unset, but IntroComplete is still
    // called so the page experiences are not left waiting.
    if (TimelinePlayer* director = playableDirector.get(); director && director->hasAsset())
        introPlayed_ = true;
    pageExperienceCollection->IntroComplete();
    if (usesReticle) ReticleOn();
}

void ExperienceControl::TrackingLost() {
    if (TimelinePlayer* director = playableDirector.get()) {
        // The wait has to end before the director stops. Otherwise it could see a timeline that no
        // longer plays, mark the intro as played and report it complete while the page is away. An
        // intro cut short this way therefore plays again on the next found.
        if (introWaitRoutine) StopRoutine(this, introWaitRoutine);
        director->Stop();
    }
    if (auto* particles = ExperienceHooks::particles()) particles->DisconnectFromExperience();
    if (auto* anchor = ExperienceHooks::backButton()) {
        anchor->DisconnectFromExperience();
        if (backButtonAnchorOverride)
            if (Transform* anchorTransform = anchor->anchorTransform())
                anchorTransform->set_position(Vec3(0));
    }
    if (auto* buttons = ExperienceHooks::buttons()) buttons->Disable();
    if (resetExperienceOnTargetLost) introPlayed_ = false;
    ExperienceHooks::ToggleReticle(false);
    pageExperienceCollection->TargetLost();
}

void ExperienceControl::SkipExperience() {
    // Set so that a later PlayExperience goes directly to the experiences instead of starting the
    // timeline.
    introPlayed_ = true;
    if (auto* buttons = ExperienceHooks::buttons()) buttons->Disable();
    pageExperienceCollection->TurnOnExperiences();
}

void ExperienceControl::TurnOnButtons() {
    if (auto* buttons = ExperienceHooks::buttons()) {
        buttons->Enable();
        buttons->ConnectToExperience(this);
    }
}

void ExperienceControl::TurnOffButtons() {
    if (auto* buttons = ExperienceHooks::buttons()) buttons->Disable();
}

// An empty record is neither live nor stale, so the next TrackingFound inherits nothing from it.
// lastExperience and the flags held by existing controllers are left as they are.
void ExperienceControl::ClearController() { currentController.Clear(); }

}  // namespace arbook
