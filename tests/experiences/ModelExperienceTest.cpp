/*
 * Exercises a page of three InteractiveModel items under one ModelExperience through the whole
 * cycle of a click: the outlines and reticle hide, the model grows in, its narration plays, and
 * the item returns to idle. ModelPage builds the page inactive, activates it and steps one frame,
 * after which the items know their experience. The tests then call Clicked, Hovering and
 * EndHovering in place of the reticle and count frames at 60 a second. The rest covers
 * interruptions: another click, turn-off, reset, target loss and missing audio.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "experiences/FakeRecordProgress.h"
#include "experiences/InteractiveModel.h"
#include "experiences/ModelExperience.h"
#include "experiences/PageScene.h"
#include "platform/content/TypeRegistry.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// What the progress recorder saw at each call.
struct Recorded {
    std::vector<Vec3> modelScaleAtCall;
    std::vector<bool> narratingAtCall;
};
// Attaches a fake recorder to the item and samples the model's scale and narration inside the
// callback, which shows the order of events within a frame. The lambda and the test share
// ownership of the result, so it stays valid whichever goes first. Call it before the click whose
// progress is to be seen.
std::shared_ptr<Recorded> Record(InteractiveModel* item) {
    auto r = std::make_shared<Recorded>();
    item->sceneObject()->AddComponent<FakeRecordProgress>()->onRegister = [r, item] {
        r->modelScaleAtCall.push_back(item->model->transform()->localScale());
        r->narratingAtCall.push_back(AudioManager::IsPlaying(item->audioID));
    };
    return r;
}

// Three different components, so a uniform scale or swapped axes cannot pass for the authored
// scale.
const Vec3 kAuthored{2, 3, 4};

struct ModelPage {
    PageScene s;
    ModelExperience* experience = nullptr;
    InteractiveModel* A = nullptr;
    InteractiveModel* B = nullptr;
    InteractiveModel* C = nullptr;

    explicit ModelPage(const std::string& audioA = "Short") {
        // The page stays inactive until each item has its model and audio ID, because activation
        // and the first frame set the items up from those fields.
        experience = s.MakePage<ModelExperience>("Models", /*active=*/false);
        A = Add("A", audioA);
        B = Add("B", "Short");
        C = Add("C", "Long");
        s.page->SetActive(true);
        s.Step();  // Start hands the experience to its items
    }
    InteractiveModel* Add(const std::string& name, const std::string& audio) {
        auto* item = s.AddItem<InteractiveModel>(name);
        SceneObject* model = PageScene::Child(item->sceneObject(), name + "Model");
        // The scale has to be set before the page is activated: the item remembers it as the size
        // to grow to.
        model->transform()->set_localScale(kAuthored);
        model->SetActive(false);
        item->model = model;
        item->audioID = audio;
        return item;
    }
    std::vector<InteractiveModel*> items() const { return {A, B, C}; }
    bool OutlinesShown() const {
        for (auto* i : items())
            if (!i->outline()->activeSelf()) return false;
        return true;
    }
    bool OutlinesHidden() const {
        for (auto* i : items())
            if (i->outline()->activeSelf()) return false;
        return true;
    }
    // Steps until the click's grow-in has completed; returns the frames it took.
    int GrowIn(InteractiveModel* item) {
        // A tween ID of 0 means that no grow-in is running, so calling this before a click returns
        // 0 frames at once.
        return s.StepUntil([item] { return item->scaleTween() == 0; });
    }
};

// Idle takes all four together: not playing, selectable again, model hidden and outline shown. The
// checks read activeSelf, so they also hold for an item whose parent object is inactive.
void ExpectIdle(const InteractiveModel* item) {
    EXPECT_FALSE(item->modelPlaying()) << item->sceneObject()->name();
    EXPECT_FALSE(item->IsTriggered()) << item->sceneObject()->name();
    EXPECT_FALSE(item->model->activeSelf()) << item->sceneObject()->name();
    EXPECT_TRUE(item->outline()->activeSelf()) << item->sceneObject()->name();
}

}  // namespace

TEST(ModelExperience, GathersItsItemsInSceneOrderAndHandsThemItself) {
    ModelPage p;
    ASSERT_EQ(p.experience->modelArray.size(), 3u);
    EXPECT_EQ(p.experience->modelArray[0].get(), p.A);
    EXPECT_EQ(p.experience->modelArray[2].get(), p.C);
    for (auto* item : p.items()) {
        EXPECT_EQ(item->modelExperience.get(), p.experience);
        EXPECT_EQ(item->pageExperience.get(), p.experience);
        // The item keeps the authored scale apart from the transform, whose own scale a click sets
        // to zero.
        EXPECT_EQ(item->scale, kAuthored);
        EXPECT_EQ(item->outline()->name(), item->sceneObject()->name() + "Outline");
    }
}

TEST(ModelExperience, ClickGrowsTheModelWithOvershootThenNarratesAndReturnsToIdle) {
    ModelPage p;
    p.A->Clicked();
    EXPECT_TRUE(p.A->modelPlaying());
    EXPECT_TRUE(p.A->IsTriggered());
    EXPECT_TRUE(p.A->model->activeSelf());
    EXPECT_EQ(p.A->model->transform()->localScale(), Vec3(0));
    EXPECT_TRUE(p.OutlinesHidden());
    EXPECT_FALSE(p.s.ReticleShown());

    float largest = 0;
    // The condition runs before each step. It returns as soon as the tween has ended, so the
    // narration check skips the finishing frame, in which the sound already starts. At 60 frames a
    // second, 0.5 s gives about 30 frames.
    int frames = p.s.StepUntil([&] {
        if (p.A->scaleTween() == 0) return true;
        largest = std::max(largest, p.A->model->transform()->localScale().x);
        EXPECT_FALSE(AudioManager::IsPlaying("Short")) << "no narration during the grow-in";
        return false;
    });
    EXPECT_NEAR(frames, 30, 1) << "scaleInTime 0.5 s";
    // The x scale is authored as 2, so the peak has to exceed 2.1.
    EXPECT_GT(largest, kAuthored.x * 1.05f) << "ease-out-back overshoots";
    EXPECT_EQ(p.A->model->transform()->localScale(), kAuthored);
    EXPECT_TRUE(AudioManager::IsPlaying("Short"));
    EXPECT_TRUE(p.A->modelPlaying());

    // The bench calls Clicked directly, so the reticle's memory of the last selected item has to
    // be set by hand.
    p.s.reticle->previousGazeInteraction = p.A;  // as after the reticle's click, gaze gone since
    int narration = p.s.StepUntil([&] { return !p.A->modelPlaying(); });
    // The "Short" clip lasts 0.5 s, which is 30 frames.
    EXPECT_NEAR(narration, 30, 2);
    ExpectIdle(p.A);
    EXPECT_TRUE(p.OutlinesShown());
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_FALSE(p.s.reticle->previousGazeInteraction) << "not hovered: it may be selected again at once";
    EXPECT_EQ(p.s.log.Count("Model A grew in"), 1);
    EXPECT_EQ(p.s.log.Count("Narration Short of A ended"), 1);
}

TEST(ModelExperience, NarrationEndingUnderTheGazeKeepsTheItemFromBeingFilledAgain) {
    ModelPage p;
    p.A->Clicked();
    // The gaze rests on the item when its narration ends. The reticle then keeps it as the
    // previous interaction, unlike in the test above, where the hover was absent and the reference
    // was cleared.
    p.A->Hovering();
    p.s.reticle->previousGazeInteraction = p.A;
    p.s.StepUntil([&] { return !p.A->modelPlaying(); });
    ExpectIdle(p.A);
    EXPECT_TRUE(p.s.reticle->previousGazeInteraction == p.A);
}

TEST(ModelExperience, ClickingThePlayingItemAgainDoesNothing) {
    ModelPage p;
    p.A->Clicked();
    // Ten of about 30 frames leave the model mid-growth, where a restarted tween would show as a
    // new ID or a scale back at zero.
    p.s.Step(10);
    const int tween = p.A->scaleTween();
    const Vec3 scale = p.A->model->transform()->localScale();
    p.A->Clicked();
    EXPECT_EQ(p.A->scaleTween(), tween);
    EXPECT_EQ(p.A->model->transform()->localScale(), scale);

    p.GrowIn(p.A);
    p.s.Step(5);
    p.A->Clicked();
    EXPECT_TRUE(p.A->modelPlaying());
    EXPECT_TRUE(AudioManager::IsPlaying("Short"));
    EXPECT_EQ(p.A->scaleTween(), 0) << "no second grow-in";
}

TEST(ModelExperience, ClickingAnotherItemStopsTheFirstModelBeforeTheSecondGrowsIn) {
    ModelPage p;
    // This item has the two-second clip, so it is certain to be still narrating when the other one
    // is clicked.
    p.C->Clicked();
    p.GrowIn(p.C);
    ASSERT_TRUE(AudioManager::IsPlaying("Long"));

    // No frame is stepped before the checks below: the first model stops and the second starts
    // within this call.
    p.B->Clicked();
    EXPECT_FALSE(p.C->modelPlaying());
    EXPECT_FALSE(p.C->IsTriggered());
    EXPECT_FALSE(p.C->model->activeSelf());
    EXPECT_FALSE(AudioManager::IsPlaying("Long"));
    EXPECT_TRUE(p.B->modelPlaying());
    EXPECT_TRUE(p.OutlinesHidden()) << "the second click hides the outlines the first one's stop showed";
    p.GrowIn(p.B);
    EXPECT_TRUE(AudioManager::IsPlaying("Short"));
    EXPECT_FALSE(p.C->model->activeSelf());
}

TEST(ModelExperience, HoveringAPlayingModelHidesTheReticleAndEndingTheHoverShowsIt) {
    ModelPage p;
    p.s.reticle->previousGazeInteraction = p.B;
    p.B->Hovering();
    EXPECT_TRUE(p.s.ReticleShown()) << "an idle item leaves the reticle alone";
    p.B->EndHovering();
    EXPECT_FALSE(p.s.reticle->previousGazeInteraction) << "an idle item may be selected again at once";

    p.A->Clicked();
    p.s.reticle->previousGazeInteraction = p.A;
    // The click hid the reticle. It is switched on again so that the hover has something to hide.
    p.s.reticle->ToggleOnOff(true);
    p.A->Hovering();
    EXPECT_FALSE(p.s.ReticleShown());
    p.A->EndHovering();
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_TRUE(p.s.reticle->previousGazeInteraction == p.A) << "a playing item stays the clicked one";
}

TEST(ModelExperience, SpinningModelTurnsAboutItsOwnUpAxisUntilTurnedOff) {
    ModelPage p;
    p.A->spin = true;
    p.A->secondsPerRevolution = 4;  // 90 degrees a second
    // A rotation left on the model beforehand must not add to the spin, which starts over from
    // identity on the click.
    p.A->model->transform()->set_localRotation(Quat::Euler(0, 45, 0));
    p.A->Clicked();
    // The click itself may already apply one frame's turn, 90 / 60 = 1.5 degrees, hence the limit
    // of 2.
    EXPECT_LT(Quat::Angle(p.A->model->transform()->localRotation(), Quat::identity), 2.0f)
        << "starts from identity";
    p.s.Step(59);  // the click's own turn and 59 frames: one second
    const Quaternion turned = p.A->model->transform()->localRotation();
    EXPECT_NEAR(Quat::Angle(turned, Quat::Euler(0, 90, 0)), 0.0f, 0.5f);

    p.experience->TurnOffCurrentModel();
    // Ten more frames of spinning would add 15 degrees. The limit of 1.6 leaves room for a single
    // 1.5 degree turn.
    p.s.Step(10);
    EXPECT_LT(Quat::Angle(p.A->model->transform()->localRotation(), turned), 1.6f)
        << "one frame's turn at most";
    // The spin's routine must have ended too, or every click would leave one behind in the
    // scheduler.
    EXPECT_EQ(p.s.scheduler().count(), 0);
}

TEST(ModelExperience, ProgressIsRegisteredOnceAfterTheGrowInAndOncePerClick) {
    ModelPage p;
    auto recorder = Record(p.A);

    p.A->Clicked();
    p.s.Step(15);
    // A click in the middle of the grow-in is ignored, so it must not lead to a second
    // registration.
    p.A->Clicked();
    EXPECT_TRUE(recorder->modelScaleAtCall.empty());
    p.GrowIn(p.A);
    ASSERT_EQ(recorder->modelScaleAtCall.size(), 1u);
    EXPECT_EQ(recorder->modelScaleAtCall[0], kAuthored) << "after the grow-in";
    EXPECT_TRUE(recorder->narratingAtCall[0]) << "after starting the model";
    p.s.StepUntil([&] { return !p.A->modelPlaying(); });
    EXPECT_EQ(recorder->modelScaleAtCall.size(), 1u);

    p.A->Clicked();
    p.GrowIn(p.A);
    // The count is per click and not per item: a second full click on the same item registers
    // again.
    EXPECT_EQ(recorder->modelScaleAtCall.size(), 2u);

    // Items without a recorder skip the call quietly.
    p.B->Clicked();
    p.GrowIn(p.B);
    EXPECT_TRUE(p.s.log.Messages(LogLevel::Error).empty());
}

TEST(ModelExperience, ModelTurnedOffDuringItsGrowInNeitherNarratesNorRegistersProgress) {
    ModelPage p;
    auto recorder = Record(p.A);
    p.A->Clicked();
    p.s.Step(10);
    p.experience->TargetLostBehavior();
    // The grow-in would have ended about 20 frames into this wait, so a completion that survived
    // the loss would show up here.
    p.s.Step(40);
    EXPECT_TRUE(recorder->modelScaleAtCall.empty());
    EXPECT_FALSE(AudioManager::IsPlaying("Short"));
    ExpectIdle(p.A);
}

namespace {
struct AudioCase {
    const char* name;
    const char* audioID;
    int framesAfterGrowIn;  // until the model is idle again
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.name; }
class ModelNarration : public ::testing::TestWithParam<AudioCase> {};
}  // namespace

TEST_P(ModelNarration, MissingOrMomentaryAudioTurnsTheModelOffRightAfterTheGrowIn) {
    ModelPage p(GetParam().audioID);
    p.A->Clicked();
    const int growIn = p.GrowIn(p.A);
    EXPECT_NEAR(growIn, 30, 1);
    // The low limit bounds a model that fails to stop: the result would be 10, which matches none
    // of the cases.
    const int after = p.s.StepUntil([&] { return !p.A->modelPlaying(); }, 10);
    // With no clip to play, the model is idle in the very frame the grow-in ends, so the count is
    // 0. A single sample does start playing and needs one more step to end.
    EXPECT_EQ(after, GetParam().framesAfterGrowIn);
    ExpectIdle(p.A);
    EXPECT_TRUE(p.OutlinesShown());
    EXPECT_TRUE(p.s.ReticleShown());
}

INSTANTIATE_TEST_SUITE_P(Audio, ModelNarration,
                         ::testing::Values(AudioCase{"NotInTheLibrary", "Missing", 0},
                                           AudioCase{"NoId", "", 0}, AudioCase{"OneSample", "Instant", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelExperience, TargetLossHidesEveryItemUntilTheExperienceIsTurnedOnAgain) {
    ModelPage p;
    p.A->Clicked();
    p.GrowIn(p.A);
    p.experience->TargetLostBehavior();
    EXPECT_FALSE(p.s.ReticleShown());
    EXPECT_FALSE(AudioManager::IsPlaying("Short"));
    for (auto* item : p.items()) {
        EXPECT_FALSE(item->sceneObject()->activeSelf());
        EXPECT_FALSE(item->modelPlaying());
    }
    p.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(p.s.ReticleShown());
    for (auto* item : p.items()) EXPECT_TRUE(item->sceneObject()->activeSelf());
    // The items return, but the interrupted model does not resume; it takes a new click.
    EXPECT_FALSE(p.A->model->activeSelf());
}

TEST(ModelExperience, TurnOffAndResetStopThePlayingModel) {
    // Each pass builds a new page, so the turn-off does not inherit state from the reset.
    for (bool turnOff : {false, true}) {
        ModelPage p;
        p.C->Clicked();
        p.GrowIn(p.C);
        if (turnOff)
            p.experience->TurnOffExperienceBehavior();
        else
            p.experience->ResetExperienceBehavior();
        ExpectIdle(p.C);
        EXPECT_FALSE(AudioManager::IsPlaying("Long"));
        // The two differ here: a reset leaves the item itself visible, while a turn-off hides it
        // along with the page's other content.
        EXPECT_EQ(p.C->sceneObject()->activeSelf(), !turnOff);
        EXPECT_FALSE(p.s.ReticleShown()) << "turn-off hides it; reset leaves it as the click left it";
    }
}
