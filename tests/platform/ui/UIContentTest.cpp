/*
 * Writes a small book as JSON, opens it and loads its scene, then checks that authored field
 * values reach the components and that tapping the authored button runs its call. This covers the
 * whole path from files through Book and SceneManager to scene objects, and from touch input
 * through the loaded event system to a button that switches another object off.
 */
#include <gtest/gtest.h>

#include "support/BookFiles.h"
#include "UIFixture.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

using namespace arbook;
using nlohmann::json;

namespace {

class UIContent : public arbook::testing::UIFixture {};

TEST_F(UIContent, AuthoredButtonRunsItsCallsWhenTapped) {
    arbook::testing::BookFiles files;
    // nlohmann::json reads a braced list as an object when every element is a two-item list
    // starting with a string, and otherwise as an array, so each pair of braces below matters;
    // json::array keeps the outer list an array.
    files.WriteBook(json::array(
        {{{"name", "Events"}, {"components", {{{"type", "EventSystem"}}, {{"type", "TouchInputModule"}}}}},
         {{"name", "Door"}, {"id", "door"}},
         {{"name", "Menu"},
          {"components",
           {{{"type", "RectTransform"}},
            {{"type", "Canvas"}, {"fields", {{"renderMode", "ScreenSpaceOverlay"}}}},
            {{"type", "GraphicRaycaster"}}}},
          {"children",
           {{{"name", "Close"},
             {"components",
              {{{"type", "RectTransform"},
                {"fields",
                 {{"anchorMin", {0, 0}},
                  {"anchorMax", {0, 0}},
                  {"pivot", {0, 0}},
                  {"sizeDelta", {200, 100}},
                  {"anchoredPosition", {100, 50}}}}},
               {{"type", "Image"},
                {"fields", {{"color", {1, 1, 1, 0.5}}, {"type", "Filled"}, {"fillAmount", 0.5}}}},
               {{"type", "Button"},
                {"fields",
                 {{"onClick", {{{"target", "#door"}, {"method", "SetActive"}, {"args", {false}}}}}}}}}}},
            {{"name", "Caption"},
             {"components",
              {{{"type", "RectTransform"}},
               {{"type", "Text"},
                {"fields", {{"text", "Close"}, {"fontSize", 30}, {"alignment", "MiddleCenter"}}}}}}}}}}}));
    SceneManager::OpenBook(Book::Open(files.root()));
    ASSERT_TRUE(SceneManager::LoadScene("Main"));

    auto* close = engine.Find("Menu/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->GetComponent<Image>()->fillAmount(), 0.5f);
    EXPECT_EQ(close->GetComponent<Image>()->color(), Color(1, 1, 1, 0.5f));
    auto* caption = engine.Find("Menu/Caption")->GetComponent<Text>();
    EXPECT_EQ(caption->text(), "Close");
    EXPECT_EQ(caption->alignment, TextAnchor::MiddleCenter);

    // The scene's own event system answers; the fixture's is gone with the scene it was in.
    engine.Step(1.0 / 60);
    // Close spans x 100..300 and y 50..150, so the point is inside it.
    Tap(Vec2(150, 100), Vec2(150, 100));
    // Roots are in the order of the JSON list, so index 1 is Door, the button's target.
    EXPECT_FALSE(engine.FindScene("Main")->roots()[1]->activeSelf());
}

}  // namespace
