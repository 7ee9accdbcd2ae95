/*
 * Checks how anchors, pivot, offset and size delta turn into a rectangle, how an overlay canvas
 * follows screen size and scaler, and how an aspect fitter sizes an element against its parent.
 * Rectangles are read straight after their setters, so those must take effect without a layout
 * pass. Screen and scaler changes are applied with ForceUpdateCanvases before the checks.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/ui/AspectRatioFitter.h"

using namespace arbook;
using arbook::testing::ExpectNear;

namespace {

class Layout : public arbook::testing::UIFixture {
protected:
    RectTransform* Rt(SceneObject* o) { return o->GetComponent<RectTransform>(); }
};

TEST_F(Layout, AnchorsPivotAndOffsetPlaceTheRectangleInItsParent) {
    auto* o = Element("Corner", canvas->sceneObject(), {0, 0, 100, 50});
    RectTransform* rt = Rt(o);
    rt->set_anchorMin(Vec2(1));
    rt->set_anchorMax(Vec2(1));
    rt->set_pivot(Vec2(1));
    // The canvas is 1000 × 500, so the element's top right corner lands at 990, 490, and its size
    // of 100 × 50 puts the lower left at 890, 440.
    rt->set_anchoredPosition(Vec2(-10, -10));
    const auto c = rt->GetWorldCorners();
    ExpectNear(c[0], Vec3(890, 440, 0));
    ExpectNear(c[2], Vec3(990, 490, 0));
    // The local rectangle is measured from the pivot, which is at the top right here, so it starts
    // at -100, -50.
    EXPECT_EQ(rt->rect(), (Rect{-100, -50, 100, 50}));
}

TEST_F(Layout, StretchedChildrenFollowTheirParentsSizeAndKeepTheirOffsets) {
    auto* panel = Element("Panel", canvas->sceneObject(), {100, 100, 200, 100});
    auto* fill = Element("Fill", panel, {0, 0, 0, 0});
    RectTransform* rt = Rt(fill);
    rt->set_anchorMin(Vec2(0));
    rt->set_anchorMax(Vec2(1));
    rt->set_pivot(Vec2(0.5f));
    // With stretched anchors this is added to the parent's size: 200 - 20 = 180 and 100 - 20 = 80.
    rt->set_sizeDelta(Vec2(-20, -20));
    rt->set_anchoredPosition(Vec2(5, 0));
    EXPECT_EQ(rt->rect().size(), Vec2(180, 80));

    Rt(panel)->set_sizeDelta(Vec2(300, 100));
    EXPECT_EQ(rt->rect().size(), Vec2(280, 80));
    EXPECT_EQ(rt->anchoredPosition(), Vec2(5, 0));
    // The panel now spans x 100 to 400. Its middle, 250, plus the offset of 5 and minus half of
    // 280 gives 115; vertically 150 - 40 = 110.
    ExpectNear(rt->GetWorldCorners()[0], Vec3(115, 110, 0));

    // Axis 0 is the width. The anchors stay stretched, so the size delta has to absorb the
    // difference from the parent's 300.
    rt->SetSizeWithCurrentAnchors(0, 50);
    EXPECT_FLOAT_EQ(rt->rect().width, 50);
}

TEST_F(Layout, OverlayCanvasFollowsTheScreenAndItsScaler) {
    auto* o = Element("TopRight", canvas->sceneObject(), {0, 0, 10, 10});
    Rt(o)->set_anchorMin(Vec2(1));
    Rt(o)->set_anchorMax(Vec2(1));
    Rt(o)->set_anchoredPosition(Vec2(0));
    Screen::SetResolution(800, 600);
    Canvas::ForceUpdateCanvases();
    ExpectNear(o->transform()->position(), Vec3(800, 600, 0));

    auto* scaler = canvas->sceneObject()->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    // 800 / 400 and 600 / 300 both give 2, so the scale does not depend on which side the scaler
    // matches. The canvas shrinks to 400 × 300 units, and its corner times 2 is still at 800, 600.
    scaler->referenceResolution = Vec2(400, 300);
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 2);
    EXPECT_EQ(Rt(canvas->sceneObject())->rect().size(), Vec2(400, 300));
    ExpectNear(o->transform()->position(), Vec3(800, 600, 0));
    ExpectNear(o->transform()->lossyScale(), Vec3(2, 2, 2));
}

}  // namespace

namespace {

struct FitCase {
    const char* name;
    AspectMode mode;
    // Width divided by height.
    float ratio;
    Vec2 size;  // expected, in a 400 × 200 parent
};

class AspectFit : public arbook::testing::UIFixture, public ::testing::WithParamInterface<FitCase> {};

TEST_P(AspectFit, KeepsTheRatioAgainstItsParent) {
    auto* parent = Element("Background", canvas->sceneObject(), {0, 0, 400, 200});
    // The starting 100 × 100 matters to the two modes that keep one side and derive the other.
    auto* image = Element("CameraImage", parent, {0, 0, 100, 100});
    auto* fitter = image->AddComponent<AspectRatioFitter>();
    fitter->set_aspectRatio(GetParam().ratio);
    fitter->set_aspectMode(GetParam().mode);
    const Rect r = image->GetComponent<RectTransform>()->rect();
    EXPECT_NEAR(r.width, GetParam().size.x, 1e-3f);
    EXPECT_NEAR(r.height, GetParam().size.y, 1e-3f);
}

// Keeping a width of 100 at 4:3 gives a height of 75. In the 400 × 200 parent, ratio 1 fits at 200
// × 200 but needs 400 × 400 to cover it, and ratio 4 is limited by the width, which gives 400 ×
// 100.
INSTANTIATE_TEST_SUITE_P(
    UI, AspectFit,
    ::testing::Values(FitCase{"WidthControlsHeight", AspectMode::WidthControlsHeight, 4.0f / 3, {100, 75}},
                      FitCase{"HeightControlsWidth", AspectMode::HeightControlsWidth, 0.5f, {50, 100}},
                      FitCase{"FitInParent", AspectMode::FitInParent, 1, {200, 200}},
                      FitCase{"EnvelopeParent", AspectMode::EnvelopeParent, 1, {400, 400}},
                      FitCase{"FitTallInWide", AspectMode::FitInParent, 4, {400, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
