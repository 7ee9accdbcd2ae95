#pragma once
// The planet information panel: a planet's name as the title and its text, read from the book's
// text resources by the planet's name, in a panel whose height grows with the text.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class PlanetSwitch;
class RectTransform;
class Text;

class PlanetInfo : public Component {
public:
    // Below this screen height (inches) the text is drawn at SmallScreenFontSize.
    static constexpr float SmallScreenInches = 5.0f;
    static constexpr int SmallScreenFontSize = 25;

    Ref<Text> contentText;
    Ref<Text> planetNameText;
    Ref<RectTransform> rectTransform;  // of contentText, taken before the first frame
    float dpi = 5;                     // layout height given to each character of the text
    Ref<PlanetSwitch> planetSwitchScript;

    void Start() override;
    // Shows the text resource `name` (every "TAB" a tab), or a line asking for it when the book
    // has none; the title becomes `name`.
    void LoadTextToScrollBar(std::string name);
};

}  // namespace arbook
