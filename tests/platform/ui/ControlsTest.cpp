/*
 * Exercises text input, sliders, dropdowns, tint fades and colour tweens on elements built under
 * the fixture's canvas. Listeners copy events into local vectors, so a test can compare the final
 * value and also show which calls raised no event. Focus is given through the event system,
 * dragging through simulated touches, and time advances in engine steps of 1/60 s, so a fade has
 * to be stepped before its alpha is read.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"

using namespace arbook;

namespace {

class Controls : public arbook::testing::UIFixture {};

TEST_F(Controls, PasswordFieldTakesTypingOnlyWhileFocusedAndMasksIt) {
    auto* o = Element("Password", canvas->sceneObject(), {0, 0, 300, 40});
    auto* shown = Element("Shown", o, {0, 0, 300, 40})->AddComponent<Text>();
    auto* hint = Element("Hint", o, {0, 0, 300, 40})->AddComponent<Text>();
    auto* field = o->AddComponent<InputField>();
    field->textComponent = shown;
    field->placeholder = hint;
    field->contentType = ContentType::Password;
    field->characterLimit = 6;
    std::vector<std::string> changes, ends;
    field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([&](const std::string& s) { ends.push_back(s); });

    // The field has no focus yet, so the typing is dropped without an event; the list compared
    // below starts with "se".
    field->Type("ignored");
    EXPECT_EQ(field->text(), "");
    eventSystem->SetSelectedGameObject(o);
    EXPECT_TRUE(field->isFocused());
    field->Type("se");
    // "se" plus "cret!!" would be eight characters. The limit of 6 keeps "secret", and that
    // shortened text is what the listener receives.
    field->Type("cret!!");
    field->Backspace();
    EXPECT_EQ(field->text(), "secre");
    EXPECT_EQ(shown->text(), "*****");
    EXPECT_FALSE(hint->enabled());
    EXPECT_EQ(changes, (std::vector<std::string>{"se", "secret", "secre"}));

    // Losing the selection ends the edit, and the end event carries the real text, not the
    // asterisks.
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"secre"});
    field->set_text("");
    EXPECT_TRUE(hint->enabled());
}

TEST_F(Controls, EmailFieldDropsCharactersItCannotHold) {
    auto* field = Element("Email", canvas->sceneObject(), {0, 0, 300, 40})->AddComponent<InputField>();
    field->contentType = ContentType::EmailAddress;
    // The space and the trailing newline are removed although the text is set from code, so the
    // filter is not limited to typing.
    field->set_text("parent @example.com\n");
    EXPECT_EQ(field->text(), "parent@example.com");
    field->SetTextWithoutNotify("a@b.c");
    EXPECT_EQ(field->text(), "a@b.c");
}

TEST_F(Controls, SliderValueIsClampedRoundedAndShownByItsFill) {
    auto* o = Element("Slider", canvas->sceneObject(), {100, 100, 200, 20});
    auto* area = Element("FillArea", o, {0, 0, 200, 20});
    auto* fill = Element("Fill", area, {0, 0, 0, 0});
    auto* slider = o->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->set_maxValue(10);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](const float& v) { values.push_back(v); });

    slider->set_value(12);
    // The first call clamps 12 to 10 and notifies. The second ends at the same 10, so it adds no
    // event.
    slider->set_value(12);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->set_wholeNumbers(true);
    slider->set_value(2.4f);
    EXPECT_FLOAT_EQ(slider->value(), 2);
    // This moves value and fill but not the listener's list. With a maximum of 10, 5 gives the
    // normalised 0.5 that the fill's right anchor takes.
    slider->SetValueWithoutNotify(5);
    EXPECT_EQ(values, (std::vector<float>{10, 2}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    EXPECT_EQ(fill->GetComponent<RectTransform>()->anchorMax(), Vec2(0.5f, 1));

    engine.Step(1.0 / 60);
    // The slider spans x 100 to 300, so 250 is 0.75 of the way, or 7.5, which rounds to 8. The
    // move to 150 gives 2.5, which becomes 2: a half goes to the even neighbour, where rounding
    // halves up would give 3.
    Touch(Vec2(100 + 150, 110), TouchPhase::Began);  // three quarters along
    EXPECT_FLOAT_EQ(slider->value(), 8);
    Touch(Vec2(100 + 50, 110), TouchPhase::Moved);
    EXPECT_FLOAT_EQ(slider->value(), 2);
    Touch(Vec2(100 + 50, 110), TouchPhase::Ended);
}

TEST_F(Controls, DropdownCaptionShowsTheChosenOption) {
    auto* o = Element("Satellites", canvas->sceneObject(), {0, 0, 200, 40});
    auto* caption = Element("Caption", o, {0, 0, 200, 40})->AddComponent<Text>();
    auto* dropdown = o->AddComponent<Dropdown>();
    dropdown->captionText = caption;
    std::vector<int> chosen;
    dropdown->onValueChanged.AddListener([&](const int& v) { chosen.push_back(v); });

    dropdown->AddOptions(std::vector<std::string>{"Phobos", "Deimos"});
    EXPECT_EQ(caption->text(), "Phobos");
    dropdown->Choose(1);  // not open: nothing happens
    EXPECT_EQ(dropdown->value(), 0);
    dropdown->Show();
    dropdown->Choose(1);
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(caption->text(), "Deimos");
    // With two options, 7 is clamped to index 1. That is already the value, so the listener still
    // has just the one event from Choose.
    dropdown->set_value(7);
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(chosen, std::vector<int>{1});
    dropdown->ClearOptions();
    EXPECT_EQ(caption->text(), "");
}

TEST_F(Controls, TintFadesOverItsDurationAndColourCombinesWithGroupAlpha) {
    auto* image = Element("Panel", canvas->sceneObject(), {0, 0, 10, 10})->GetComponent<Image>();
    image->set_color(Color(1, 0.5f, 1, 1));
    image->CrossFadeAlpha(0, 0.5f, true);
    // 15 steps are 0.25 s, half of the 0.5 s fade. The 30 steps after that run past its end and
    // show that alpha stops at exactly 0.
    for (int i = 0; i < 15; ++i) engine.Step(1.0 / 60);
    EXPECT_NEAR(image->tintColor().w, 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(image->tintColor().w, 0);
    // A duration of 0 applies at once, with no step in between, so the tint is opaque again and
    // the group's 0.5 alone lowers the drawn alpha.
    image->CrossFadeAlpha(1, 0, true);
    canvas->sceneObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    EXPECT_EQ(image->drawColor(), Color(1, 0.5f, 1, 0.5f));
}

TEST_F(Controls, ColourTweensDriveTheGraphicColour) {
    // Built by hand because objects from Element already carry an Image. The tween is given only
    // the object and has to find the Text as its graphic.
    auto* o = SceneObject::Create(scene, "Title", canvas->transform());
    o->AddComponent<RectTransform>();
    auto* text = o->AddComponent<Text>();
    Tweens::AlphaTo(text->sceneObject(), 0.25f, 0.5f);
    // 40 steps are about 0.67 s, past the 0.5 s tween, so the exact end value can be compared.
    for (int i = 0; i < 40; ++i) engine.Step(1.0 / 60);
    EXPECT_FLOAT_EQ(text->color().w, 0.25f);
}

}  // namespace
