/*
 * Checks a disk built from stacked quads that share one material: how its setters, a forced update
 * and its first activation write the shader values and the children. The disk hangs under a star,
 * so turning the star shows what the quads inherit and what stays laid out in world terms. The
 * tests read the results back from the material and the transforms, mostly without stepping the
 * engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "space/AccretionDisk.h"

namespace arbook {
namespace {

class Disk : public ::testing::Test {
protected:
    Disk() : material("Star/Accresion Disk", "disk") {
        Log::SetStderr(false);
        engine.CreateScene("Space");
        star = SceneObject::Create("Star");
        // A child of the star and not a free object, so that the tests can tilt and turn its
        // parent.
        disk = SceneObject::Create("Accretion Disk", star->transform())->AddComponent<AccretionDisk>();
        disk->material = &material;
    }
    ~Disk() override { Log::SetStderr(true); }
    Transform* Quad(int i) const { return disk->transform()->GetChild(i); }
    LogCapture log;
    Engine engine;
    Material material;
    SceneObject* star = nullptr;
    AccretionDisk* disk = nullptr;
};

// The expected alpha is 15 divided by the number of segments: 15/30 = 0.5, 15/15 = 1, 15/60 =
// 0.25. The 0.9 passed in is replaced, while red, green and blue pass through.
TEST_F(Disk, TheColoursAlphaKeepsTheSummedBrightnessWhateverTheNumberOfSegments) {
    const std::pair<int, float> cases[] = {{30, 0.5f}, {15, 1.0f}, {60, 0.25f}};
    for (auto [segments, alpha] : cases) {
        disk->set_segments(segments);
        disk->set_color(Color(1, 0.5f, 0.2f, 0.9f));
        EXPECT_FLOAT_EQ(material.GetColor("_Color").w, alpha) << segments;
        EXPECT_EQ(material.GetColor("_Color"), Color(1, 0.5f, 0.2f, alpha));
        EXPECT_EQ(disk->transform()->childCount(), segments);
    }
    // 15 divided by zero segments gives a floating-point infinity, not a crash. The 60 children
    // are those of the last row above.
    disk->set_segments(0);
    EXPECT_TRUE(std::isinf(disk->color().w));
    EXPECT_EQ(disk->transform()->childCount(), 60) << "no segments: the quads there are stay";
}

TEST_F(Disk, SegmentsLieFlatInTheWorldTurnedEvenlyAndTiltedAFewDegreesAtMost) {
    // The tilt comes before the quads are built, so a layout made in the star's own space would
    // show as 30 degrees off.
    star->transform()->set_eulerAngles(Vec3(30, 0, 0));
    disk->set_segments(8);
    std::set<int> turns;
    for (int i = 0; i < 8; ++i) {
        Transform* q = Quad(i);
        EXPECT_EQ(q->localScale(), Vec3(AccretionDisk::SegmentScale));
        EXPECT_EQ(q->localPosition(), Vec3(0));
        EXPECT_EQ(q->GetComponent<MeshRenderer>()->sharedMaterial(), &material);
        EXPECT_EQ(q->GetComponent<MeshRenderer>()->shadowCastingMode, ShadowCastingMode::Off);
        // Laid out in world terms: facing up (a quad faces −Z, turned to lie flat), whatever the
        // star's tilt, within the random tilt.
        EXPECT_LE(Vectors::Angle(q->forward(), Vec3(0, -1, 0)), AccretionDisk::MaxTiltDegrees + 1e-3f);
        // Flattening the quad's right axis onto the ground removes the random tilt and leaves the
        // turn about the vertical. A turn of -1 degree becomes 359, rounds to slot 8 and wraps to
        // slot 0, so a small error around zero cannot make a ninth slot. Eight different slots
        // mean that no two quads share a direction.
        const float turn = Vectors::SignedAngle(
            Vec3(1, 0, 0), Vectors::ProjectOnPlane(q->right(), Vec3(0, 1, 0)), Vec3(0, 1, 0));
        turns.insert(int(std::lround((turn < 0 ? turn + 360 : turn) / 45)) % 8);
    }
    EXPECT_EQ(turns.size(), 8u) << "one segment every 45 degrees";
    // The star's turn is about the world's vertical, so the expected rotation has it multiplied on
    // the left of the earlier one.
    const Quaternion before = Quad(0)->rotation();
    star->transform()->Rotate(Vec3(0, 40, 0), Space::World);
    EXPECT_LT(Quat::Angle(Quad(0)->rotation(), Quat::Euler(0, 40, 0) * before), 0.01f)
        << "carried by the disk";
}

TEST_F(Disk, ForceUpdateWritesItsValuesAgainButTheBorderAndEveryFrameItsForward) {
    // Written straight to the fields, past the setters, so the material learns of them only
    // through ForceUpdate.
    disk->_innerRadius = 0.3f;
    disk->_twist = 2;
    disk->_speed = 0.5f;
    disk->_border = 0.7f;
    disk->_size = 0.25f;
    disk->_segments = 4;
    disk->_color = Color(1, 0.4f, 0.1f, 0.2f);
    disk->_color2 = Color(0.3f, 0.2f, 1, 1);
    disk->ForceUpdate();
    EXPECT_FLOAT_EQ(material.GetFloat("_InnerRadius"), 0.3f);
    EXPECT_FLOAT_EQ(material.GetFloat("_Twist"), 2);
    EXPECT_FLOAT_EQ(material.GetFloat("_Speed"), 0.5f);
    // The alpha stays at the 0.2 of the field; the rule used by set_color would have made it 15/4
    // = 3.75.
    EXPECT_EQ(material.GetColor("_Color"), Color(1, 0.4f, 0.1f, 0.2f));
    EXPECT_EQ(material.GetColor("_Color2"), Color(0.3f, 0.2f, 1, 1));
    EXPECT_NE(material.GetFloat("_Border"), 0.7f);
    EXPECT_EQ(disk->transform()->localScale(), Vec3(0.25f));
    EXPECT_EQ(disk->transform()->childCount(), 4);
    // A quarter turn of the star points its forward along +X, which the next frame writes to the
    // material without another ForceUpdate.
    star->transform()->set_eulerAngles(Vec3(0, 90, 0));
    engine.Step(1.0 / 60.0);
    const Vec4 forward = material.GetVector("_ParentRotation");
    EXPECT_LT(Vectors::Angle(Vec3(forward), Vec3(1, 0, 0)), 0.01f);
    EXPECT_EQ(forward.w, 0);
}

TEST_F(Disk, ADiskAuthoredWithoutItsQuadsBuildsThemFromItsValues) {
    SceneObject* o = SceneObject::Create("Authored");
    // Inactive while the fields are filled in, as with an object loaded from a scene, so that
    // start-up sees the authored values and not the defaults.
    o->SetActive(false);
    auto* d = o->AddComponent<AccretionDisk>();
    d->material = &material;
    d->_segments = 6;
    d->_border = 0.4f;
    d->_color = Color(1, 1, 0, 1);
    o->SetActive(true);
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(o->transform()->childCount(), 6);
    // Building at start does write the border, unlike ForceUpdate. The alpha follows from the
    // segments again: 15/6 = 2.5, with no cap at 1.
    EXPECT_FLOAT_EQ(material.GetFloat("_Border"), 0.4f);
    EXPECT_FLOAT_EQ(material.GetColor("_Color").w, 2.5f);
}

}  // namespace
}  // namespace arbook
