/*
 * Tracks whether a control is pressed, selected or hovered, and tints its target graphic to match.
 * Event handlers only update their flag and then call EvaluateAndTransition, which derives one
 * state from all the flags and fades to that state's colour. Selection itself belongs to the event
 * system: this code asks it to select an object, and hasSelection_ follows through OnSelect and
 * OnDeselect.
 */
#include "platform/ui/Selectable.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(SelectableTransition,
                     {{"None", SelectableTransition::None}, {"ColorTint", SelectableTransition::ColorTint}});
ARBOOK_REGISTER_ENUM(NavigationMode,
                     {{"None", NavigationMode::None}, {"Automatic", NavigationMode::Automatic}});
ARBOOK_REGISTER_RECORD(ColorBlock, [](auto& t) {
    t.Field("normalColor", &ColorBlock::normalColor);
    t.Field("highlightedColor", &ColorBlock::highlightedColor);
    t.Field("pressedColor", &ColorBlock::pressedColor);
    t.Field("selectedColor", &ColorBlock::selectedColor);
    t.Field("disabledColor", &ColorBlock::disabledColor);
    t.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    t.Field("fadeDuration", &ColorBlock::fadeDuration);
});

ARBOOK_REGISTER_COMPONENT(Selectable, [](auto& t) {
    t.Property("interactable", &Selectable::interactable, &Selectable::set_interactable);
    t.Field("transition", &Selectable::transition);
    t.Field("colors", &Selectable::colors);
    t.Field("navigation", &Selectable::navigation);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Method("Select", &Selectable::Select);
});

void Selectable::set_interactable(bool v) {
    if (interactable_ == v) return;
    // Stored before the selection is released, so any state worked out during that call already
    // comes out as Disabled.
    interactable_ = v;
    if (!v) {
        // A control that stops being interactable lets go of the selection.
        if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == sceneObject())
            es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransition();
}

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    // The walk starts at the control's own object. Each live group met can veto, and one that
    // ignores its parents ends the walk only after its own flag has counted.
    for (SceneObject* o = sceneObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) break;
        }
    return true;
}

// The order of the tests is the priority. A selected control shows Pressed while held down and
// Selected after release, even with the pointer still over it; Highlighted shows only when it is
// neither pressed nor selected.
SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::EvaluateAndTransition(bool instant) {
    // Returning early leaves the flags as they are, so the next evaluation that gets through still
    // picks the right colour.
    if (transition != SelectableTransition::ColorTint || !targetGraphic || !isActiveAndEnabled()) return;
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    targetGraphic->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::Select() {
    auto* es = EventSystem::current();
    // A request made while the event system is already changing the selection is dropped, not
    // queued.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(sceneObject());
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition();
}
void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition();
}
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    // With navigation set to None a press still tints the control but does not move the selection
    // to it.
    if (IsInteractable() && navigation != NavigationMode::None)
        if (auto* es = e.eventSystem()) es->SetSelectedGameObject(sceneObject(), &e);
    // Set even when the control is not interactable; the state stays Disabled because that test
    // comes first.
    isPointerDown_ = true;
    EvaluateAndTransition();
}
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransition();
}
void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransition();
}
void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransition();
}

void Selectable::Awake() {
    // A graphic assigned beforehand is kept; otherwise the one on the same object is used, if
    // there is one.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    // OnDisable cleared the flag, yet the event system may still hold this object as selected, so
    // the flag is restored before the first tint. That tint is instant, so the control does not
    // appear in a stale colour and fade.
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == sceneObject())
        hasSelection_ = true;
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    // The pointer flags are dropped too, so a control disabled while held down does not come back
    // pressed.
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    // The normal colour is set directly because EvaluateAndTransition skips a component that is
    // not active and enabled, and would pick the disabled colour for a control that is not
    // interactable.
    if (targetGraphic && transition == SelectableTransition::ColorTint)
        targetGraphic->CrossFadeColor(colors.normalColor * colors.colorMultiplier, 0, true, true);
}

}  // namespace arbook
