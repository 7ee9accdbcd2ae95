// A scroll view on the null device: where its content may go, and the wheel and fingers that move it.

#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/core/Input.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"

namespace arbook {
namespace {

class ScrollView : public testing::UIFixture {
protected:
    // A 100x100 viewport at (50, 50) holding a content of `height`, top-anchored, with a button
    // 10 units above its bottom.
    void Build(float height) {
        view = Element("View", canvas->sceneObject(), Rect{50, 50, 100, 100});
        view->AddComponent<RectMask2D>();
        scroll = view->AddComponent<ScrollRect>();
        SceneObject* c = SceneObject::Create(scene, "Content", view->transform());
        content = c->AddComponent<RectTransform>();
        content->set_anchorMin(Vec2(0, 1));
        content->set_anchorMax(Vec2(1, 1));
        content->set_pivot(Vec2(0.5f, 1));
        content->set_sizeDelta(Vec2(0, height));
        content->set_anchoredPosition(Vec2(0));
        scroll->content = content;
        bottom = Element("Bottom", c, Rect{10, 10, 80, 20});
        bottom->AddComponent<testing::EventRecorder>(log);
        engine.Step(1.0 / 60);
    }
    float Top() const { return content->GetWorldCorners()[1].y; }

    SceneObject* view = nullptr;
    SceneObject* bottom = nullptr;
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    std::vector<std::string> log;
};

TEST_F(ScrollView, ContentStaysBetweenTheViewportsEdgesAndAShortOneAtItsTop) {
    struct Case {
        const char* name;
        float height;
        Vec2 by;
        float top;  // the content's top edge on the screen afterwards
    };
    for (Case c :
         {Case{"tall, down a little", 300, Vec2(0, 50), 200},
          Case{"tall, past its end", 300, Vec2(0, 1000), 350},
          Case{"tall, above its start", 300, Vec2(0, -80), 150}, Case{"short, any way", 60, Vec2(0, 40), 150},
          Case{"tall, sideways in a vertical view", 300, Vec2(30, 0), 150}}) {
        SCOPED_TRACE(c.name);
        Build(c.height);
        scroll->ScrollBy(c.by);
        EXPECT_FLOAT_EQ(Top(), c.top);
        EXPECT_FLOAT_EQ(content->GetWorldCorners()[0].x, 50);
        Destroy(view);
        engine.Step(1.0 / 60);
    }
}

TEST_F(ScrollView, TheWheelOverTheViewScrollsItAndAnywhereElseNothing) {
    Build(300);
    scroll->scrollSensitivity = 30;
    Input::set_mousePosition(Vec2(20, 20));  // off the view
    Input::AddMouseScroll(Vec2(0, -1));
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(Top(), 150);
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0)) << "each notch is taken once";

    Input::set_mousePosition(Vec2(100, 100));
    Input::AddMouseScroll(Vec2(0, -2));  // towards the reader: further down the list
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(Top(), 210);
    Input::AddMouseScroll(Vec2(0, 1));
    engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(Top(), 180);
}

TEST_F(ScrollView, AButtonBelowTheViewportCannotBeTouchedUntilDraggedIntoView) {
    Build(150);
    // The button lies at y 10..30, under the viewport's bottom edge (50): a finger there reaches nothing.
    Tap(Vec2(100, 20), Vec2(100, 20));
    EXPECT_TRUE(log.empty());
    // A drag from inside the view pulls the content up as far as the finger goes, up to its end.
    Touch(Vec2(100, 60), TouchPhase::Began);
    for (int y = 80; y <= 240; y += 20) Touch(Vec2(100, float(y)), TouchPhase::Moved);
    Touch(Vec2(100, 240), TouchPhase::Ended);
    EXPECT_FLOAT_EQ(Top(), 200) << "held at the content's end";
    Tap(Vec2(100, 70), Vec2(100, 70));
    EXPECT_NE(std::find(log.begin(), log.end(), "enter Bottom"), log.end());
}

TEST_F(ScrollView, AFlickGlidesOnSlowingDownAndAHeldStopDoesNot) {
    for (bool inertia : {true, false}) {
        SCOPED_TRACE(inertia ? "with inertia" : "without");
        Build(2000);
        scroll->inertia = inertia;
        Touch(Vec2(100, 60), TouchPhase::Began);
        for (int y = 80; y <= 140; y += 20)
            Touch(Vec2(100, float(y)), TouchPhase::Moved);  // 1200 units a second
        Touch(Vec2(100, 140), TouchPhase::Ended);
        const float released = Top();
        // The finger went 80 units; the glide starts on the frame it lifts.
        if (inertia)
            EXPECT_GT(released, 150 + 80);
        else
            EXPECT_FLOAT_EQ(released, 150 + 80);
        float before = released, step = 1e9f;
        for (int frame = 0; frame < 20; ++frame) {
            Lift();
            const float moved = Top() - before;
            before = Top();
            if (!inertia) {
                EXPECT_EQ(moved, 0);
                continue;
            }
            EXPECT_GT(moved, 0) << frame;
            EXPECT_LT(moved, step) << "slowing down, frame " << frame;
            step = moved;
        }
        if (inertia) {
            for (int frame = 0; frame < 600 && scroll->velocity() != Vec2(0); ++frame) Lift();
            EXPECT_EQ(scroll->velocity(), Vec2(0)) << "comes to rest";
            EXPECT_GT(Top(), released + 100);
            EXPECT_LT(Top(), released + 1000) << "a flick of 80 units glides a few hundred";
        }
        Destroy(view);
        engine.Step(1.0 / 60);
    }
}

}  // namespace
}  // namespace arbook
