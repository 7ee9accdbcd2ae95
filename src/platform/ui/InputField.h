#pragma once
// An editable line of text. Selecting it focuses it (on a phone the keyboard opens); typed text
// arrives through Type and Backspace while it is focused; losing the selection or submitting ends
// the edit. Its text component shows the text (masked for passwords), and the placeholder shows
// while the text is empty.

#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace arbook {

enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, EmailAddress, Password, Pin };

class InputField final : public Selectable,
                         public IPointerClickHandler,
                         public ISubmitHandler,
                         public IUpdateSelectedHandler {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0: no limit
    char asteriskChar = '*';
    bool readOnly = false;
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    // Applies the content type and limit; raises onValueChanged when the text changes.
    void set_text(std::string t);
    void SetTextWithoutNotify(std::string t);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Keyboard input while focused: characters the content type refuses are dropped.
    void Type(const std::string& characters);
    void Backspace();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void Start() override;
    void OnDisable() override;

private:
    std::string Validated(const std::string& t) const;
    void Show();
    std::string text_;
    bool focused_ = false;
};

}  // namespace arbook
