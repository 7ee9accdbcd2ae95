/*
 * Checks which UI elements a pointer position hits, in what order and at what distance. The
 * fixture adds a camera tagged as the main one to the shared screen, event system and overlay
 * canvas; each test builds its elements, then HitsAt runs the event system's raycast and hands
 * back the names in result order. No frame is stepped here, so canvases are laid out by explicit
 * calls before the cast.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"

using namespace arbook;

namespace {

class UIRaycast : public arbook::testing::UIFixture {
protected:
    UIRaycast() {
        auto* o = SceneObject::Create(scene, "Camera");
        cam = o->AddComponent<Camera>();
        o->set_tag("MainCamera");
    }
    // Distances are appended to the member without clearing it, so an index there matches the
    // returned names only after a single call in a test.
    std::vector<std::string> HitsAt(Vec2 p) {
        PointerEventData data(eventSystem);
        data.position = p;
        std::vector<RaycastResult> results;
        eventSystem->RaycastAll(data, results);
        std::vector<std::string> names;
        for (auto& r : results) {
            names.push_back(r.gameObject->name());
            distances.push_back(r.distance);
        }
        return names;
    }
    // A 1 × 1 world-unit canvas of 100 × 100 units at `position`, covered by one element.
    SceneObject* WorldCanvas(const char* name, Vec3 position, Vec3 euler = Vec3(0)) {
        Canvas* c = MakeCanvas(name, RenderMode::WorldSpace, cam);
        c->transform()->set_position(position);
        c->transform()->set_eulerAngles(euler);
        c->transform()->set_localScale(Vec3(0.01f));
        c->GetComponent<RectTransform>()->set_sizeDelta(
            Vec2(100));  // it was laid out as an overlay when added
        Element((std::string(name) + "Panel").c_str(), c->sceneObject(), {0, 0, 100, 100});
        return c->sceneObject();
    }

    Camera* cam = nullptr;
    std::vector<float> distances;
    const Vec2 centre{500, 250};
};

TEST_F(UIRaycast, LaterSiblingsAndChildrenComeBeforeWhatTheyCover) {
    auto* back = Element("Back", canvas->sceneObject(), {0, 0, 1000, 500});
    Element("Child", back, {400, 200, 200, 100});
    Element("Front", canvas->sceneObject(), {450, 200, 100, 100});
    EXPECT_EQ(HitsAt(centre), (std::vector<std::string>{"Front", "Child", "Back"}));
    EXPECT_EQ(HitsAt(Vec2(10, 10)), (std::vector<std::string>{"Back"}));
}

TEST_F(UIRaycast, OverlayComesFirstThenNearerCanvases) {
    Canvas* camCanvas = MakeCanvas("CamCanvas", RenderMode::ScreenSpaceCamera, cam);
    camCanvas->planeDistance = 10;
    // MakeCanvas has already laid the canvas out with its earlier plane distance, so the layout
    // runs again before anything is measured.
    camCanvas->UpdateLayout();
    Element("CamPanel", camCanvas->sceneObject(), {0, 0, 1000, 500});
    WorldCanvas("World", Vec3(0, 0, 5));
    Element("Overlay", canvas->sceneObject(), {400, 200, 200, 100});

    EXPECT_EQ(HitsAt(centre), (std::vector<std::string>{"Overlay", "WorldPanel", "CamPanel"}));
    ASSERT_EQ(distances.size(), 3u);
    EXPECT_FLOAT_EQ(distances[0], 0);
    // Distance counts from the near clip plane, not from the camera: the canvas at z 5 gives 5
    // minus the near distance and so comes before the plane at 10, although it was created later.
    EXPECT_NEAR(distances[1], 5 - cam->nearClipPlane, 1e-3f);
    EXPECT_NEAR(distances[2], 10 - cam->nearClipPlane, 1e-3f);
}

TEST_F(UIRaycast, HigherSortingOrderOverlayWins) {
    Canvas* top = MakeCanvas("Top", RenderMode::ScreenSpaceOverlay);
    top->sortingOrder = 5;
    Element("Low", canvas->sceneObject(), {0, 0, 1000, 500});
    Element("High", top->sceneObject(), {0, 0, 1000, 500});
    EXPECT_EQ(HitsAt(centre), (std::vector<std::string>{"High", "Low"}));
}

TEST_F(UIRaycast, CanvasesSeenFromBehindOrBehindTheCameraAreNotHit) {
    // Turned by 180 degrees about y, this panel still lies on the centre ray but shows its back.
    WorldCanvas("Reversed", Vec3(0, 0, 5), Vec3(0, 180, 0));
    WorldCanvas("Behind", Vec3(0, 0, -5));
    EXPECT_TRUE(HitsAt(centre).empty());
}

TEST_F(UIRaycast, ScreenSpaceCameraCanvasFillsItsCameraView) {
    Canvas* c = MakeCanvas("CamCanvas", RenderMode::ScreenSpaceCamera, cam);
    c->planeDistance = 10;
    c->UpdateLayout();
    auto corners = c->GetComponent<RectTransform>()->GetWorldCorners();
    // 60° vertical field of view at 10 units: 11.547 tall, twice as wide on a 2:1 screen.
    arbook::testing::ExpectNear(corners[2], Vec3(11.547f, 5.7735f, 10), 1e-3f);
    // corners[0] is the bottom left, so it lands on pixel (0, 0), with the plane distance as its
    // depth.
    arbook::testing::ExpectNear(cam->WorldToScreenPoint(corners[0]), Vec3(0, 0, 10), 1e-2f);
}

}  // namespace
