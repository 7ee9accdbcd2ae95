#pragma once
// One per recognised page: listens to the page's trackable and, when the page is found or lost,
// decides whether its intro timeline plays, turns its experiences on or tells them the target was
// lost, and moves the shared AR overlays and the gaze reticle to the page. Two linked pages share
// one intro, so turning from one to its partner does not replay it.

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/routines/Routine.h"
#include "platform/timeline/TimelinePlayer.h"
#include "tracking/ExtendedTrackableEventHandler.h"
#include "tracking/PageExperienceCollection.h"

namespace arbook {

class ExperienceControl;

// The page that last took charge. It outlives its scene: once that controller is destroyed the
// record is stale and still answers with the destroyed controller's page number.
class ControllerRecord {
public:
    bool empty() const { return !present_; }
    bool stale() const { return present_ && !controller_; }
    // The controller while it exists, else null.
    ExperienceControl* live() const { return controller_.get(); }
    // The page number of the controller, live or stale; -1 when empty.
    int number() const { return present_ ? number_ : -1; }

    void Set(ExperienceControl* controller, int number) {
        controller_ = controller;
        number_ = number;
        present_ = true;
    }
    void UpdateNumber(int number) { number_ = number; }
    void Clear() {
        controller_.reset();
        number_ = -1;
        present_ = false;
    }

private:
    Ref<ExperienceControl> controller_;
    int number_ = -1;
    bool present_ = false;
};

class ExperienceControl : public Component {
public:
    static inline ControllerRecord currentController;
    Ref<ExtendedTrackableEventHandler> trackableHandler;
    bool linked = false;
    int numberOff = 0;
    int experienceNumber = -1;
    static inline int lastExperience = 0;
    // Plays the page's intro; only pages with an intro have one.
    Ref<TimelinePlayer> playableDirector;
    bool usesReticle = false;
    bool resetExperienceOnTargetLost = false;
    // Empty until the controller is created, so scene calls before that find nothing to drive.
    std::unique_ptr<PageExperienceCollection> pageExperienceCollection =
        std::make_unique<PageExperienceCollection>(std::vector<PageExperience*>{});
    Ref<Transform> imageTarget;
    RoutineHandle introWaitRoutine;
    Ref<Transform> backButtonAnchorOverride;

    // The intro has played, or the page has none.
    bool IntroPlayed() const { return introPlayed_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void TrackingFound();
    void TrackingLost();
    // Starts the intro, or the experiences when the intro has played.
    void PlayExperience();
    void SkipExperience();
    // Every page found from now on behaves as if no page had been current.
    static void ClearController();

    // The linked partner page, or null (with a warning naming this page) when its index lies
    // outside the manager's pages or names no controller.
    ExperienceControl* Partner() const;

private:
    // Invoked by name from authored animation and timeline events.
    void TurnOnButtons();
    void TurnOffButtons();
    friend struct ExperienceControlRegistration;

    Routine IntroWait();
    void ReticleOn() const;

    bool introPlayed_ = false;
    int foundSubscription_ = 0;
    int lostSubscription_ = 0;
};

}  // namespace arbook
