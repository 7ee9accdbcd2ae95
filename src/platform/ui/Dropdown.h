#pragma once
// A choice among options; the caption shows the chosen option's text (and image). Clicking it
// opens the list (Show), choosing closes it (Hide).

#include <string>
#include <vector>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace arbook {

struct OptionData {
    std::string text;
    Ref<Sprite> image;
};

class Dropdown final : public Selectable,
                       public IPointerClickHandler,
                       public ISubmitHandler,
                       public ICancelHandler {
public:
    Ref<Text> captionText;
    Ref<Image> captionImage;
    std::vector<OptionData> options;
    UIEvent<int> onValueChanged;

    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when it changes.
    void set_value(int v) { Set(v, true); }
    void SetValueWithoutNotify(int v) { Set(v, false); }
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    void ClearOptions();
    void RefreshShownValue();

    bool isExpanded() const { return expanded_; }
    void Show();
    void Hide();
    // Chooses an option from the open list and closes it.
    void Choose(int index);

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnCancel(BaseEventData& e) override;
    void Start() override;
    void OnDisable() override;

private:
    void Set(int v, bool notify);
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace arbook
