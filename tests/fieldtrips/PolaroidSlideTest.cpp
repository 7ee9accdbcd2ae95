// The gallery: photos pop up at their start, swelling to twice their size, and fly turning to
// their places; the gallery fades in a moment after it opens.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/PolaroidSlide.h"
#include "fieldtrips/PolaroidVRExperience.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Gallery : public ::testing::Test {
protected:
    // Width and height differ, 0.4 and 0.5, so the swell can be checked on each axis by itself:
    // 0.8 and 1.0. The start and target objects are made first because the slide must have both
    // when Add activates it.
    PolaroidSlide* MakePhoto(Vec3 from, Vec3 to, float z) {
        SceneObject* a = SceneObject::Create("Start");
        a->transform()->set_position(from);
        SceneObject* b = SceneObject::Create("Place");
        b->transform()->set_position(to);
        return s.Add<PolaroidSlide>("Photo", [&](PolaroidSlide& p) {
            p.transform()->set_localScale(Vec3(0.4f, 0.5f, 1));
            p.start = a->transform();
            p.target = b->transform();
            p.targetZRotation = z;
            p.moveSpeed = 2;
            p.rotateSpeed = 30;
        });
    }
    TripScene s;
};

TEST_F(Gallery, APhotoPopsUpAtItsStartToTwiceItsSizeLyingFaceUp) {
    PolaroidSlide* photo = MakePhoto(Vec3(0, 1, 1), Vec3(3, 2, 4), 40);
    Transform* t = photo->transform();
    EXPECT_EQ(t->position(), Vec3(0, 1, 1));
    EXPECT_NEAR(Quat::Angle(t->rotation(), Quat::Euler(90, 0, 0)), 0, 1e-3f);
    float biggest = 0;
    // Seventy frames are about 1.17 s, enough for the whole swell. The peak is gathered frame by
    // frame because nothing of the overshoot is left in the final scale.
    for (int f = 0; f < 70; ++f) {
        s.Step();
        biggest = std::max(biggest, t->localScale().x);
    }
    EXPECT_GT(biggest, 0.8f + 0.01f) << "ease-out-back overshoots";
    EXPECT_NEAR(t->localScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 1.0f, 1e-4f);
}

TEST_F(Gallery, ThrownItFliesTurningToItsPlaceAndSettlesAtItsAngleAtItsOwnSize) {
    PolaroidSlide* photo = MakePhoto(Vec3(0, 1, 1), Vec3(3, 1, 5), 40);
    Transform* t = photo->transform();
    s.StepSeconds(1.1);
    photo->Throw();
    // Taken after Throw and before any frame, so the angle measured below is what one second of
    // flight alone has turned.
    const Quaternion before = t->rotation();
    s.StepSeconds(1);
    // The way from (0, 1, 1) to (3, 1, 5) is 3 across and 4 deep, so 5 units long, and takes 2.5 s
    // at speed 2. After one second the photo is 2 units out, and 30 of its 40 degrees are turned.
    EXPECT_NEAR(glm::distance(t->position(), Vec3(0, 1, 1)), 2, 0.05f) << "at moveSpeed";
    EXPECT_NEAR(Quat::Angle(before, t->rotation()), 30, 0.6f) << "turning at rotateSpeed";
    EXPECT_NEAR(t->localScale().x, 0.4f, 1e-4f);
    EXPECT_FALSE(photo->arrived());
    // Brings the flight to 2.6 s, just past the 2.5 s it needs.
    s.StepSeconds(1.6);
    EXPECT_TRUE(photo->arrived());
    // An exact comparison: the flight has to end on the target itself, not within a frame's step
    // of it.
    EXPECT_EQ(t->position(), Vec3(3, 1, 5));
    EXPECT_NEAR(Quat::Angle(t->rotation(), Quat::Euler(90, 0, 40)), 0, 1e-3f);
}

TEST_F(Gallery, EnabledAgainItStartsOverFromItsFirstSize) {
    PolaroidSlide* photo = MakePhoto(Vec3(0, 1, 1), Vec3(3, 1, 5), 0);
    s.StepSeconds(0.5);  // half-way through the swell
    // No frame runs between switching off and on, so the size and place checked next are set by
    // the enabling itself.
    photo->sceneObject()->SetActive(false);
    photo->sceneObject()->SetActive(true);
    EXPECT_EQ(photo->transform()->localScale(), Vec3(0.4f, 0.5f, 1)) << "not the doubled size";
    EXPECT_EQ(photo->transform()->position(), Vec3(0, 1, 1));
    // A second full swell must end at 0.8 again. Starting from a size already swollen would end
    // higher.
    s.StepSeconds(1.1);
    EXPECT_NEAR(photo->transform()->localScale().x, 0.8f, 1e-4f);
}

TEST(GalleryTrip, TheGalleryFadesInAMomentAfterItOpensAndTheBackButtonLeaves) {
    TripScene s;
    s.fade->FadeOut(nullptr);
    s.StepSeconds(0.6);  // opaque, as a scene entered from a portal starts
    auto* gallery = s.Add<PolaroidVRExperience>("Gallery", [](PolaroidVRExperience&) {});
    // The gallery's wait outlasts these 1.1 s. At 1.45 s the fade is under way, and by 1.95 s it
    // has finished and its object is switched off.
    s.StepSeconds(1.1);
    EXPECT_EQ(s.fadeImage->color().w, 1) << "still dark";
    s.StepSeconds(0.35);
    EXPECT_LT(s.fadeImage->color().w, 1);
    s.StepSeconds(0.5);
    EXPECT_FALSE(s.fade->fade->activeSelf()) << "clear";
    EXPECT_TRUE(s.log.ContainsSubstring("the gallery is empty")) << "it has no photos";
    s.ClickBack();
    EXPECT_TRUE(gallery->backBtnTriggered);
    EXPECT_GT(s.StepUntilActive("AR_Main", 2), 0);
}

}  // namespace
