/*
 * Covers two kinds of swinging panel. InteractivePopup is opened by a click and closed by its
 * PopupExperience on turn-off or target loss, and the tests measure how far the pivot is from the
 * open and the closed rotation. PopUp needs no click: it swings whenever it is enabled and puts
 * the starting rotation back when disabled. In both, an interrupted swing must not keep turning
 * the panel afterwards.
 */
#include <gtest/gtest.h>

#include "experiences/InteractivePopup.h"
#include "experiences/PageScene.h"
#include "experiences/PopUp.h"
#include "experiences/PopupExperience.h"
#include "platform/tween/Tweens.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

const Vec3 kOpen{-80, 0, 0};

struct PopupPage {
    PageScene s;
    PopupExperience* experience = nullptr;
    InteractivePopup* popup = nullptr;
    SceneObject* pivot = nullptr;

    PopupPage() {
        experience = s.MakePage<PopupExperience>("Popups", false);
        popup = s.AddItem<InteractivePopup>("Flap");
        pivot = PageScene::Child(popup->sceneObject(), "Panel");
        // The pivot and target are assigned while the page is inactive, so they are in place when
        // activation hides the panel.
        popup->pivot = pivot;
        popup->targetRotation = kOpen;
        s.page->SetActive(true);
        s.Step();
    }
    float OpenAngleError() const {
        return Quat::Angle(pivot->transform()->localRotation(), Quat::Euler(kOpen));
    }
    float ClosedAngleError() const {
        return Quat::Angle(pivot->transform()->localRotation(), Quat::identity);
    }
};

}  // namespace

TEST(PopupExperience, ClickSwingsThePanelOpenAndAResetLeavesItOpen) {
    PopupPage p;
    EXPECT_EQ(p.popup->pageExperience.get(), p.experience);
    EXPECT_FALSE(p.pivot->activeSelf()) << "hidden when created";
    p.experience->TurnOnExperienceBehavior();
    p.popup->Clicked();
    EXPECT_TRUE(p.pivot->activeSelf());
    EXPECT_FALSE(p.popup->IsTriggered()) << "a popup can always be selected again";
    EXPECT_TRUE(p.s.log.Contains("Popup Flap opens"));
    // About 0.58 s, enough for the swing to finish.
    p.s.Step(35);
    EXPECT_LT(p.OpenAngleError(), 0.1f);

    p.experience->ResetExperienceBehavior();
    p.s.Step();
    EXPECT_TRUE(p.popup->sceneObject()->activeSelf());
    EXPECT_TRUE(p.pivot->activeSelf());
    EXPECT_LT(p.OpenAngleError(), 0.1f);
}

TEST(PopupExperience, TurnOffAndTargetLossCloseAndHideEveryPopupEvenMidSwing) {
    for (bool lost : {false, true}) {
        PopupPage p;
        p.experience->TurnOnExperienceBehavior();
        p.popup->Clicked();
        p.s.Step(10);
        // Makes sure the panel is partly open, otherwise the closing below would have nothing to
        // undo.
        ASSERT_GT(p.ClosedAngleError(), 10.0f);
        if (lost)
            p.experience->TargetLostBehavior();
        else
            p.experience->TurnOffExperienceBehavior();
        EXPECT_FALSE(p.s.ReticleShown());
        EXPECT_FALSE(p.popup->sceneObject()->activeSelf());
        EXPECT_FALSE(p.pivot->activeSelf());
        // These frames outlast the rest of the swing, so a tween left running would have moved the
        // panel by now.
        p.s.Step(30);
        EXPECT_LT(p.ClosedAngleError(), 1e-3f) << "the cut-off swing does not turn it open again";
    }
}

TEST(PopUp, DisablingMidSwingRestoresTheStartAtOnceAndEnablingReplaysTheSwingFrom90Degrees) {
    PageScene s;
    SceneObject* panel = SceneObject::Create("Panel");
    // A start with a Y angle shows that the swing moves X and leaves the other turn alone.
    panel->transform()->set_rotation(Quat::Euler(0, 30, 0));
    const Quaternion start = panel->transform()->rotation();
    auto* popUp = panel->AddComponent<PopUp>();
    s.Step();
    // The angle after one frame serves as the reference for the replay further down.
    const Vec3 firstStep = panel->transform()->localEulerAngles();
    EXPECT_GT(firstStep.x, 15.0f);
    EXPECT_NEAR(firstStep.y, 30.0f, 1e-3f) << "keeps its Y angle";
    s.Step(20);
    ASSERT_TRUE(Tweens::IsTweening(panel)) << "mid-swing";
    ASSERT_GT(Quat::Angle(panel->transform()->rotation(), start), 1.0f);

    popUp->set_enabled(false);
    EXPECT_LT(Quat::Angle(panel->transform()->rotation(), start), 1e-3f);
    s.Step(10);
    EXPECT_LT(Quat::Angle(panel->transform()->rotation(), start), 1e-3f) << "the swing was cancelled";

    popUp->set_enabled(true);
    s.Step();
    // Matching the first run's angle shows that the swing begins afresh and does not continue from
    // where it was cut off.
    EXPECT_NEAR(panel->transform()->localEulerAngles().x, firstStep.x, 1e-3f);
    // 150 frames are 2.5 s, long enough for the swing to come to rest at 15 degrees about X.
    s.Step(150);
    EXPECT_NEAR(panel->transform()->localEulerAngles().x, 15.0f, 1e-3f) << "settles open";
    EXPECT_NEAR(panel->transform()->localEulerAngles().y, 30.0f, 1e-3f);
}
