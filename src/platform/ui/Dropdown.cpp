/*
 * Holds a chosen index into a list of options and mirrors that option into an optional caption
 * text and image. set_value and SetValueWithoutNotify both go through Set, which clamps, stores,
 * refreshes the caption and only then tells listeners. Being open is just a flag here: Show raises
 * it, Choose acts only while it is up, and Hide or disabling lowers it.
 */
#include "platform/ui/Dropdown.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/ui/PointerEventData.h"

namespace arbook {

ARBOOK_REGISTER_RECORD(OptionData, [](auto& t) {
    t.Field("text", &OptionData::text);
    t.Field("image", &OptionData::image);
});

ARBOOK_REGISTER_COMPONENT(Dropdown, [](auto& t) {
    t.template Base<Selectable>();
    t.Field("captionText", &Dropdown::captionText);
    t.Field("captionImage", &Dropdown::captionImage);
    t.Field("options", &Dropdown::options);
    t.Property("value", &Dropdown::value, &Dropdown::set_value);
    t.Field("onValueChanged", &Dropdown::onValueChanged);
    t.Method("Show", &Dropdown::Show);
    t.Method("Hide", &Dropdown::Hide);
});

void Dropdown::Set(int v, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case is split off because
    // std::clamp needs an upper bound that is not below the lower one.
    v = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
    if (v == value_) {
        // An unchanged index still redraws the caption, since the public options may have been
        // edited meanwhile.
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    // Clamped again because options can shrink without value_ being updated; only the lookup is
    // corrected, not value_.
    const OptionData* o =
        options.empty() ? nullptr : &options[size_t(std::clamp(value_, 0, int(options.size()) - 1))];
    if (captionText) captionText->set_text(o ? o->text : std::string());
    if (captionImage) {
        captionImage->sprite = o ? o->image : Ref<Sprite>();
        captionImage->set_enabled(o && o->image);
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, {}});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Resets the index directly, so onValueChanged is not raised.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Show() {
    if (!isActiveAndEnabled() || !IsInteractable() || options.empty()) return;
    expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

void Dropdown::Choose(int index) {
    if (!expanded_) return;
    // Listeners run while the list still counts as open; Hide follows them.
    set_value(index);
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button == InputButton::Left) Show();
}
void Dropdown::OnSubmit(BaseEventData&) { Show(); }
void Dropdown::OnCancel(BaseEventData&) { Hide(); }
void Dropdown::Start() { RefreshShownValue(); }
void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

}  // namespace arbook
