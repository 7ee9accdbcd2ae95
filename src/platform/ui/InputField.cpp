/*
 * Filters text by content type and length, stores it in text_ and mirrors it to the text component
 * and placeholder. Type and Backspace build a whole candidate string and pass it to set_text,
 * which redraws and notifies only if the filtered result differs. The focused_ flag gates both,
 * and selection, clicks, submit and disabling all work by switching it on or off.
 */
#include "platform/ui/InputField.h"

#include <cctype>

#include "platform/content/TypeRegistry.h"
#include "platform/ui/PointerEventData.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(ContentType, {{"Standard", ContentType::Standard},
                                   {"IntegerNumber", ContentType::IntegerNumber},
                                   {"DecimalNumber", ContentType::DecimalNumber},
                                   {"Alphanumeric", ContentType::Alphanumeric},
                                   {"EmailAddress", ContentType::EmailAddress},
                                   {"Password", ContentType::Password},
                                   {"Pin", ContentType::Pin}});

// The text is registered with its setter, so a write by name is filtered and raises onValueChanged
// like one from code.
ARBOOK_REGISTER_COMPONENT(InputField, [](auto& t) {
    t.template Base<Selectable>();
    t.Field("textComponent", &InputField::textComponent);
    t.Field("placeholder", &InputField::placeholder);
    t.Field("contentType", &InputField::contentType);
    t.Field("characterLimit", &InputField::characterLimit);
    t.Field("readOnly", &InputField::readOnly);
    t.Property("text", &InputField::text, &InputField::set_text);
    t.Field("onValueChanged", &InputField::onValueChanged);
    t.Field("onEndEdit", &InputField::onEndEdit);
    t.Method("ActivateInputField", &InputField::ActivateInputField);
    t.Method("DeactivateInputField", &InputField::DeactivateInputField);
});

namespace {
// Judges one character against those already accepted, so a minus sign passes only in first place
// and a decimal point only once: "1.5.2" becomes "1.52". Standard and Password reach the default
// case.
bool Accepts(ContentType type, const std::string& sofar, char c) {
    // The cctype functions are undefined for negative values, which a plain char can hold.
    const unsigned char u = static_cast<unsigned char>(c);
    switch (type) {
        case ContentType::IntegerNumber:
            return std::isdigit(u) || (c == '-' && sofar.empty());
        case ContentType::DecimalNumber:
            return std::isdigit(u) || (c == '-' && sofar.empty()) ||
                   (c == '.' && sofar.find('.') == std::string::npos);
        case ContentType::Pin:
            return std::isdigit(u);
        case ContentType::Alphanumeric:
            return std::isalnum(u);
        case ContentType::EmailAddress:
            return std::isgraph(u) && c != '\n';
        default:
            return c != '\n' && c != '\r';
    }
}
}  // namespace

// Rebuilds the text from empty, so refused characters count neither for position nor for the
// limit: as an IntegerNumber, "a-12-3" gives "-123".
std::string InputField::Validated(const std::string& t) const {
    std::string out;
    for (char c : t) {
        if (characterLimit > 0 && int(out.size()) >= characterLimit) break;
        if (Accepts(contentType, out, c)) out.push_back(c);
    }
    return out;
}

void InputField::Show() {
    if (textComponent) {
        const bool masked = contentType == ContentType::Password || contentType == ContentType::Pin;
        textComponent->set_text(masked ? std::string(text_.size(), asteriskChar) : text_);
    }
    if (placeholder) placeholder->set_enabled(text_.empty());
}

void InputField::SetTextWithoutNotify(std::string t) {
    text_ = Validated(t);
    Show();
}

void InputField::set_text(std::string t) {
    std::string v = Validated(t);
    // Compared after filtering, so typing "x" into an integer field holding "12" raises no event.
    if (v == text_) return;
    text_ = std::move(v);
    Show();
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!isActiveAndEnabled() || !IsInteractable() || readOnly) return;
    focused_ = true;
}

// The flag drops before the event, so a submit followed by a deselect raises onEndEdit once.
void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::Type(const std::string& characters) {
    if (!focused_) return;
    set_text(text_ + characters);
}

void InputField::Backspace() {
    if (!focused_ || text_.empty()) return;
    set_text(text_.substr(0, text_.size() - 1));
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button == InputButton::Left) ActivateInputField();
}
void InputField::OnSubmit(BaseEventData&) { DeactivateInputField(); }
// Leaves the event unused, since text arrives through Type and Backspace.
void InputField::OnUpdateSelected(BaseEventData&) {}
void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}
void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}
void InputField::Start() { Show(); }
// Disabling a focused field also ends its edit and raises onEndEdit.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace arbook
