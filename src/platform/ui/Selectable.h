/*
 * Keeps the state a control needs to react to a pointer and to being selected. Pointer and
 * selection events arrive through the handler interfaces. The protected flags record what the
 * events left behind, and a derived control can read them. A derived control that overrides a
 * handler calls the version here as well, as Slider::OnPointerDown does before its own work.
 */
#pragma once
// Base of interactive controls: interactable state, the pointer-in / pressed / selected state
// and the colour tint of its target graphic for each state. Pressing it selects it.

#include "platform/ui/EventHandlers.h"
#include "platform/ui/Graphic.h"

namespace arbook {

struct ColorBlock {
    // Channels run from 0 to 1, written as fractions of 255: 245 / 255 is about 0.96, 200 / 255
    // about 0.78, and the disabled alpha 128 / 255 about 0.5.
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color pressedColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1};
    Color selectedColor{245 / 255.0f, 245 / 255.0f, 245 / 255.0f, 1};
    Color disabledColor{200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 128 / 255.0f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

enum class SelectableTransition { None, ColorTint };
enum class NavigationMode { None, Automatic };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    SelectableTransition transition = SelectableTransition::ColorTint;
    ColorBlock colors;
    NavigationMode navigation = NavigationMode::Automatic;
    Ref<Graphic> targetGraphic;

    // Only the control's own flag. Code that acts on input asks IsInteractable() instead, which
    // also counts the enclosing canvas groups.
    bool interactable() const { return interactable_; }
    void set_interactable(bool v);
    // Interactable, and every enclosing canvas group lets interaction through.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    void Select();

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void EvaluateAndTransition(bool instant = false);
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;

private:
    bool interactable_ = true;
};

}  // namespace arbook
