// The coloring page: selecting it captures the coloring, grows the model out of the page with a
// whoosh, runs the page's sequence and resets once the sequence says it is over.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "experiences/ColoringExperience.h"
#include "experiences/ColoringRig.h"
#include "experiences/FakeRecordProgress.h"
#include "experiences/InteractiveColoringPage.h"
#include "experiences/PageScene.h"
#include "platform/core/Screen.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullRenderDevice.h"
#include "platform/tween/Tweens.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Each axis has its own nonzero value, so a swapped or lost component shows up, and the nonzero
// height makes its reset to 0 visible.
const Vec3 kModelScale{0.04f, 0.03f, 0.05f};
const Vec3 kModelPosition{0.01f, 0.05f, -0.02f};

// A complete coloring page on a null render device. Members initialise in declaration order, so
// the screen size and device are in place before the scene and the rig are built. The item is
// wired by hand to the rig's camera, capture and model, and `sequences` counts how often the item
// starts its page sequence.
struct ColoringPage {
    std::shared_ptr<NullRenderDevice> device = [] {
        Screen::SetResolution(640, 480);
        auto d = std::make_shared<NullRenderDevice>();
        Graphics::SetDevice(d);
        return d;
    }();
    PageScene s;
    ColoringExperience* experience = nullptr;
    InteractiveColoringPage* item = nullptr;
    std::unique_ptr<ColoringRig> rig;
    int sequences = 0;

    explicit ColoringPage(bool withTarget = true) {
        auto catalogue = std::make_unique<AudioCatalogue>();
        auto woosh = std::make_shared<AudioItem>(InteractiveColoringPage::kWhooshAudio);
        // kRate / 2 samples at kRate per second make a clip of half a second.
        woosh->subItems().push_back(
            {"generated", 1.0f, 1.0f,
             AudioClip::FromSamples("woosh", std::vector<float>(PageScene::kRate / 2, 0.25f), 1,
                                    PageScene::kRate)});
        catalogue->Add(woosh);
        s.engine.Service<AudioService>().SetCatalogue(std::move(catalogue));

        // Stays inactive until the rig, the item and its references are all in place.
        experience = s.MakePage<ColoringExperience>("Coloring page", /*active=*/false);
        ColoringRig::Options o;
        // The rig adopts the scene's page instead of making one, and moves it to the rig's default
        // pose in front of the camera.
        o.page = s.page;
        rig = std::make_unique<ColoringRig>(o);
        rig->model->transform()->set_localPosition(kModelPosition);
        rig->model->transform()->set_localScale(kModelScale);
        // Hidden beforehand, so that a visible model after the click is the click's doing.
        rig->model->SetActive(false);
        item = s.AddItem<InteractiveColoringPage>("Drawing");
        item->renderCamera = rig->renderCamera;
        if (withTarget) item->targetObject = rig->model;
        item->regionCapture = rig->capture;
        item->pageManager = experience;
        item->outline = item->transform()->GetChild(0)->sceneObject();
        item->experience.AddListener([this] { ++sequences; });
        rig->renderCamera->set_enabled(true);  // authored enabled; the item disables it when created
        s.page->SetActive(true);
        Step(2);                                 // the camera image arrives, the capture initialises
        experience->TurnOnExperienceBehavior();  // the page was found
    }
    // Runs before the members are destroyed, so the rig lets go of its materials while the device
    // is still set. Only then are the global device and screen size put back.
    ~ColoringPage() {
        rig.reset();
        Graphics::SetDevice(nullptr);
        Screen::Reset();
    }
    // Hands the background a camera frame before each scene step. Calls to p.s.StepUntil advance
    // the scene without feeding new frames.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            rig->Feed();
            s.Step();
        }
    }
    Texture* ModelTexture() const { return rig->modelRenderer->sharedMaterial()->GetTexture("_MainTex"); }
    SceneObject* outline() const { return item->outline.get(); }
};

TEST(ColoringExperience, ClickCapturesTheFrameOfTheClickAndGrowsTheModelOutOfThePageWithAWhoosh) {
    ColoringPage p;
    EXPECT_FALSE(p.rig->renderCamera->enabled()) << "disabled when the item is created";
    EXPECT_TRUE(p.outline()->activeSelf());
    EXPECT_TRUE(p.s.ReticleShown());

    p.item->Clicked();
    EXPECT_FALSE(p.outline()->activeSelf());
    EXPECT_TRUE(p.rig->model->activeSelf());
    // Only the height is zeroed. The x and z of the authored position are kept, so the model rises
    // from its own place on the page.
    EXPECT_EQ(p.rig->model->transform()->localPosition(), Vec3(kModelPosition.x, 0, kModelPosition.z));
    EXPECT_EQ(p.rig->model->transform()->localScale(), Vec3(0));
    EXPECT_TRUE(AudioManager::IsPlaying(InteractiveColoringPage::kWhooshAudio));
    EXPECT_TRUE(p.item->IsTriggered());
    EXPECT_FALSE(p.s.ReticleShown());
    EXPECT_TRUE(p.rig->renderCamera->enabled()) << "around the capture";
    EXPECT_FALSE(p.rig->capture->isRenderingTexture()) << "the capture waits for the end of the frame";

    p.Step();  // the click's frame ends: the capture is taken
    EXPECT_TRUE(p.rig->capture->isRenderingTexture());
    EXPECT_FALSE(p.rig->renderCamera->enabled());
    ASSERT_NE(p.rig->capture->renderTexture(), nullptr);
    // At this point the capture exists but has not been handed to the model, which happens one
    // frame later.
    EXPECT_NE(p.ModelTexture(), p.rig->capture->renderTexture());
    p.Step();  // and reaches the model at the end of the next, while it is still small
    EXPECT_EQ(p.ModelTexture(), p.rig->capture->renderTexture());
    EXPECT_LT(p.rig->model->transform()->localScale().x, kModelScale.x * 0.1f);

    const int frames = p.s.StepUntil([&] { return p.item->id() == 0; });
    // The two steps taken above also belong to the grow-in, so they are added before converting
    // frames to seconds.
    EXPECT_NEAR((frames + 2) * PageScene::kDt, InteractiveColoringPage::kGrowSeconds, 2 * PageScene::kDt);
    // Compared exactly: the tween has to land on the authored scale, not near it.
    EXPECT_EQ(p.rig->model->transform()->localScale(), kModelScale);
    EXPECT_EQ(p.sequences, 0);
    p.Step();
    EXPECT_EQ(p.sequences, 0);
    p.Step();
    EXPECT_EQ(p.sequences, 1) << "two frames after the grow-in";
    EXPECT_TRUE(p.s.log.Contains("Coloring model Model grew in"));
}

TEST(ColoringExperience, ClickWithoutAModelStillCapturesAndRunsTheSequenceAtOnce) {
    // Without a target there is no tween to wait for, so the sequence follows the click by the
    // same two frames that otherwise follow the grow-in.
    ColoringPage p(/*withTarget=*/false);
    p.item->Clicked();
    EXPECT_FALSE(AudioManager::IsPlaying(InteractiveColoringPage::kWhooshAudio));
    EXPECT_FALSE(p.item->IsTriggered());
    p.Step();
    EXPECT_TRUE(p.rig->capture->isRenderingTexture()) << "captured at the end of the click's frame";
    EXPECT_EQ(p.sequences, 0);
    p.Step();
    EXPECT_EQ(p.sequences, 1);
    EXPECT_EQ(p.ModelTexture(), p.rig->capture->renderTexture()) << "the renderers still get the coloring";
    // The reset then runs from the item's own routine, which the reset switches off.
    p.item->SetFinished();
    p.Step();
    EXPECT_TRUE(p.item->sceneObject()->activeSelf());
    EXPECT_TRUE(p.outline()->activeSelf());
    // The reset switches off the item whose routine is running it, and this must not log an error.
    EXPECT_TRUE(p.s.log.Messages(LogLevel::Error).empty());
}

TEST(ColoringExperience, TheStepIsRecordedAtTheClickBeforeTheModelGrows) {
    ColoringPage p;
    auto* recorder = p.item->sceneObject()->AddComponent<FakeRecordProgress>();
    // No click produces a scale of -1, so reading 0 later shows that the callback ran, and ran
    // after the scale was zeroed.
    Vec3 scaleAtCall(-1);
    bool modelShownAtCall = true;
    recorder->onRegister = [&] {
        scaleAtCall = p.rig->model->transform()->localScale();
        modelShownAtCall = p.rig->model->activeSelf();
    };
    p.item->Clicked();
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(scaleAtCall, Vec3(0));
    EXPECT_TRUE(modelShownAtCall);
    p.s.StepUntil([&] { return p.sequences > 0; });
    // Growing in and starting the sequence must not record the step a second time.
    EXPECT_EQ(recorder->calls, 1);
}

TEST(ColoringExperience, FinishedSequenceResetsThePageForAnotherCaptureAndEveryLaterOneResetsAtOnce) {
    ColoringPage p;
    p.item->Clicked();
    p.s.StepUntil([&] { return p.sequences == 1; });
    p.Step(30);
    EXPECT_TRUE(p.item->IsTriggered()) << "the sequence runs until it says it is over";
    p.item->SetFinished();
    p.Step();
    EXPECT_FALSE(p.item->IsTriggered());
    EXPECT_TRUE(p.outline()->activeSelf());
    EXPECT_TRUE(p.item->sceneObject()->activeSelf());
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_TRUE(p.rig->model->activeSelf()) << "the model keeps showing the coloring";

    // `finished` is never cleared: the next selection resets two frames after its grow-in.
    RenderTexture* first = p.rig->capture->renderTexture();
    // Lifts the model to y = 0.05 + 0.1 = 0.15. After the first click its height was already 0, so
    // without this the check below could not tell a reset from an untouched height.
    p.rig->model->transform()->set_localPosition(kModelPosition + Vec3(0, 0.1f, 0));
    p.item->Clicked();
    EXPECT_EQ(p.rig->model->transform()->localPosition().y, 0) << "height reset on every click";
    EXPECT_EQ(p.rig->model->transform()->localScale(), Vec3(0));
    p.Step(2);
    EXPECT_NE(p.rig->capture->renderTexture(), first) << "captured again";
    p.s.StepUntil([&] { return p.item->id() == 0; });
    p.Step(2);
    // The second sequence still starts, and the reset comes within the same two frames because
    // `finished` is already set.
    EXPECT_EQ(p.sequences, 2);
    EXPECT_FALSE(p.item->IsTriggered());
    EXPECT_TRUE(p.outline()->activeSelf());
}

TEST(ColoringExperience, EndingTheHoverDuringTheGrowInStopsTheModelWhereItIs) {
    ColoringPage p;
    p.item->Hovering();
    p.item->Clicked();
    // Far enough to give the model some size, but still within the grow-in.
    p.Step(60);
    p.item->Hovering();
    EXPECT_FALSE(p.s.ReticleShown()) << "hidden while hovering a triggered page";
    p.item->EndHovering();
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_EQ(p.s.reticle->previousGazeInteraction.get(), nullptr);
    const Vec3 reached = p.rig->model->transform()->localScale();
    EXPECT_GT(reached.x, 0);
    // Long enough that a tween still running would have changed the scale or started the sequence.
    p.Step(240);
    EXPECT_EQ(p.rig->model->transform()->localScale(), reached);
    EXPECT_EQ(p.sequences, 0);
    // The next click grows to the scale it has then.
    p.item->Clicked();
    p.s.StepUntil([&] { return p.item->id() == 0; });
    // The target scale is read at the click, before the scale is zeroed, so a model stopped
    // halfway takes that smaller size as its full one.
    EXPECT_EQ(p.rig->model->transform()->localScale(), reached);
}

TEST(ColoringExperience, LosingThePageHidesTheModelAndNoSequenceFollows) {
    ColoringPage p;
    p.item->Clicked();
    p.Step(30);
    RenderTexture* capture = p.rig->capture->renderTexture();
    p.experience->TargetLostBehavior();
    EXPECT_FALSE(p.item->sceneObject()->activeSelf());
    EXPECT_FALSE(p.rig->model->activeSelf());
    // activeSelf is the outline's own flag. It is set although the item above it is off, so the
    // outline shows as soon as the item returns.
    EXPECT_TRUE(p.outline()->activeSelf());
    EXPECT_FALSE(p.item->IsTriggered());
    EXPECT_FALSE(p.s.ReticleShown());
    // Outlasts the grow-in, so a sequence started by its end would have been counted.
    p.Step(240);
    EXPECT_EQ(p.sequences, 0) << "the grow-in of a hidden model does not start the sequence";
    EXPECT_EQ(p.ModelTexture(), capture) << "the coloring stays on the model";
    p.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(p.item->sceneObject()->activeSelf());
    EXPECT_FALSE(p.item->IsTriggered());
}

TEST(ColoringExperience, LosingThePageDuringTheSequenceKillsItsDelayRoutine) {
    ColoringPage p;
    p.item->Clicked();
    p.s.StepUntil([&] { return p.sequences == 1; });
    // After the sequence starts, the item's routine stays alive waiting for SetFinished().
    EXPECT_TRUE(p.s.scheduler().IsRunning(p.item->handle()));
    p.experience->TargetLostBehavior();
    EXPECT_FALSE(p.s.scheduler().IsRunning(p.item->handle()));
    // With the routine killed, nothing is left to act on the flag. A reset would have switched the
    // item back on, which the check below rules out.
    p.item->SetFinished();
    p.Step(5);
    EXPECT_FALSE(p.item->sceneObject()->activeSelf()) << "no reset follows";
}

}  // namespace
