/*
 * Sends left clicks and submits through the same Press, so both obey the same active and
 * interactable test before onClick is raised.
 */
#include "platform/ui/Button.h"

#include "platform/content/TypeRegistry.h"
#include "platform/ui/PointerEventData.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Button, [](auto& t) {
    t.template Base<Selectable>();
    t.Field("onClick", &Button::onClick);
});

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace arbook
