// From a picture frame in a VR scene into the 360 video scene: the frame's clip and yaw are handed
// over, the vortex opens at the frame, and no headset warning is shown even in mixed mode.

#include <gtest/gtest.h>

#include "PortalPage.h"
#include "Video360Scene.h"
#include "platform/content/AssetDatabase.h"
#include "platform/ui/Text.h"
#include "tracking/ParticleManager.h"
#include "vr/InteractiveVideoVR360.h"
#include "vr/VideoExperienceVR360.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// A room in mixed mode, where page portals would show the headset warning, with two picture frames
// that share one clip. Only their place and yaw (20 left, -20 right) tell them apart, so the yaw
// handed over shows which frame was taken.
class Hub : public ArPortalScene {
public:
    Hub() : ArPortalScene(DisplayMode::Mixed, false, {"360Video"}, Video360Clips()) {
        ResetVideo360Statics();
        ExperienceHooks::findParticles = savedParticles;  // the scene's own ParticleManager carries it
        SceneObject* p = SceneObject::Create("Particles");
        // Off while ParticleManager is added, then on, so that it wakes after the hook above is
        // back in place.
        p->SetActive(false);
        particles = p->AddComponent<ParticleManager>();
        p->SetActive(true);
        experience = page->AddComponent<VideoExperienceVR360>();
        experience->vrWarningScreen = warning;
        left = AddFrame("Left", Vec3(-2, 1, 3), 20);
        right = AddFrame("Right", Vec3(2, 1, 3), -20);
        page->SetActive(true);
    }
    InteractiveVideoVR360* AddFrame(const std::string& name, Vec3 at, float yaw) {
        SceneObject* o = SceneObject::Create(name, page->transform());
        o->transform()->set_position(at);
        o->transform()->set_eulerAngles(Vec3(0, yaw + 180, 0));  // facing the middle of the room
        o->AddComponent<BoxCollider>();
        auto* frame = o->AddComponent<InteractiveVideoVR360>();
        frame->outline = SceneObject::Create(name + " outline", o->transform())->AddComponent<Image>();
        // The path lies in the book's own assets/video folder, where TargetBook copies the clips,
        // so the base class must have opened the book before a frame is added.
        frame->SetVideoClip(AssetDatabase::Get().Load<VideoClip>("assets/video/cube360.mp4"));
        frame->CorrectiveRotation = yaw;
        return frame;
    }

    ParticleManager* particles = nullptr;
    VideoExperienceVR360* experience = nullptr;
    InteractiveVideoVR360* left = nullptr;
    InteractiveVideoVR360* right = nullptr;
};

TEST(VideoExperienceVR360, AFramesClipLeavesThroughAVortexAtTheFrameWithoutAHeadsetWarning) {
    Hub hub;
    hub.right->Hovering();
    EXPECT_EQ(hub.right->outline->color(), Color(1, 1, 1, 1));
    hub.right->EndHovering();
    EXPECT_EQ(hub.right->outline->color(), Color(0, 0, 0, 0));
    // Taken before the click, which moves the particles here and switches the frame off.
    const Vec3 frameAt = hub.right->transform()->position(), out = hub.right->transform()->forward();
    hub.right->Clicked();
    hub.left->Clicked();  // a second frame while the vortex opens changes nothing
    EXPECT_EQ(hub.journal.front(), "other off");
    EXPECT_FALSE(hub.right->sceneObject()->activeSelf()) << "the frames go while the vortex opens";
    // The vortex stands one unit in front of the frame, along its forward axis, and faces the same
    // way.
    EXPECT_LT(glm::length(hub.particles->transform()->position() - (frameAt + out)), 1e-4f);
    EXPECT_LT(glm::length(hub.particles->transform()->forward() - out), 1e-4f);
    Ref<SceneObject> warning(hub.warningObject);
    bool warned = false;
    // At most 360 frames, half the 720 of a twelve-second warning: a warning that ran in full
    // would also keep the scene from opening in time.
    for (int f = 0; f < 60 * 6 && TargetBook::Active() != "360Video"; ++f) {
        hub.engine.Step(1.0 / 60);
        warned |= warning && warning->activeSelf();
    }
    EXPECT_EQ(TargetBook::Active(), "360Video");
    EXPECT_EQ(hub.book->loads(), 1);
    EXPECT_FALSE(warned);
    // The clip object itself crosses to the next scene here, not an address. The yaw of -20 is the
    // right frame's, so the later click on the left one left no mark.
    EXPECT_TRUE(Video360SceneManager::clipHandedOver());
    EXPECT_EQ(Video360SceneManager::video->originalPath(), "assets/video/cube360.mp4");
    EXPECT_EQ(GyroController::correctiveRotation, -20.0f);
}

}  // namespace
