#pragma once
// What a UI event carries: the event system and a used flag for every event, and for pointer
// events the pointer's position and the objects it entered, pressed and drags.

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RaycastResult.h"

namespace arbook {

class EventSystem;
class BaseInputModule;

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system) : eventSystem_(system) {}
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem() const { return eventSystem_; }
    BaseInputModule* currentInputModule() const;
    SceneObject* selectedObject() const;

    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }

private:
    EventSystem* eventSystem_;
    bool used_ = false;
};

enum class InputButton { Left, Right, Middle };

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    int pointerId = -1;
    Vec2 position{0};
    Vec2 delta{0};
    Vec2 pressPosition{0};
    Vec2 scrollDelta{0};  // wheel notches this frame (y up)
    InputButton button = InputButton::Left;
    float clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;

    Ref<SceneObject> pointerEnter;
    Ref<SceneObject> rawPointerPress;
    Ref<SceneObject> pointerDrag;
    Ref<SceneObject> pointerClick;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // Every object the pointer is in, nearest first as they were entered.
    std::vector<Ref<SceneObject>> hovered;

    SceneObject* pointerPress() const { return pointerPress_.get(); }
    // The previous press becomes lastPress.
    void set_pointerPress(SceneObject* o);
    SceneObject* lastPress() const { return lastPress_.get(); }

    bool IsPointerMoving() const { return glm::dot(delta, delta) > 0; }

private:
    Ref<SceneObject> pointerPress_;
    Ref<SceneObject> lastPress_;
};

}  // namespace arbook
