/*
 * Checks that the component supplies an inside-out sphere where an object has no mesh, clamps the
 * picture's wrap mode, and warns about a picture of the wrong shape. The second test swaps three
 * textures through one material, stepping the engine after each swap, and compares the captured
 * warnings at the end.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/render/EquirectangularSphere.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture2D.h"

namespace arbook {
namespace {

class EquirectangularSphereTest : public testing::RenderFixture {};

TEST_F(EquirectangularSphereTest, GivesAnObjectWithoutAMeshTheInsideOutSphere) {
    auto* o = SceneObject::Create(scene, "Sky");
    o->AddComponent<EquirectangularSphere>();
    // No frame has been stepped, so the mesh filter must be there as soon as the component is
    // added.
    ASSERT_TRUE(o->GetComponent<MeshFilter>());
    EXPECT_EQ(o->GetComponent<MeshFilter>()->sharedMesh.get(),
              Primitives::SharedMesh(PrimitiveType::InsideOutSphere));
}

TEST_F(EquirectangularSphereTest, APictureThatIsNotTwoToOneIsReportedOnceByName) {
    LogCapture log;
    Log::SetStderr(false);
    Material material("Unlit/Texture");
    auto* o = SceneObject::Create(scene, "Sphere");
    o->AddComponent<MeshRenderer>()->set_sharedMaterial(&material);
    o->AddComponent<EquirectangularSphere>();
    Texture2D wide(300, 100, TextureFormat::RGBA32, false, "panorama strip");
    // One pixel more than 2 × 960 = 1920; such a rounding difference must pass without a warning.
    Texture2D odd(1921, 960, TextureFormat::RGBA32, false, "rounded by the encoder");
    Texture2D fine(64, 32, TextureFormat::RGBA32, false, "fine");
    for (Texture2D* t : {&wide, &odd, &fine}) {
        material.set_mainTexture(t);
        engine.Step(1.0 / 60.0);
        // The second step with the same picture would repeat the warning if it were raised per
        // frame.
        engine.Step(1.0 / 60.0);
        EXPECT_EQ(t->wrapMode, TextureWrapMode::Clamp) << t->name() << ": the poles must not blend";
    }
    Log::SetStderr(true);
    // The whole list is compared, so this also proves that the other two pictures raised nothing.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "360 picture \"panorama strip\" on 'Sphere' is 300x100, not twice as wide as "
                  "it is high: the sphere shows it stretched"});
}

}  // namespace
}  // namespace arbook
