#pragma once
// The UI event system of a scene. Every frame (in Update) it lets its input modules update,
// switches to the first module that should activate, and lets the active one process input.
// It keeps the selected object and raycasts every UI raycaster for the modules.

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RaycastResult.h"

namespace arbook {

class BaseInputModule;

class EventSystem final : public Component {
public:
    Ref<SceneObject> firstSelectedGameObject;
    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;

    // The first enabled event system, or null.
    static EventSystem* current();

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselect goes to the old object, then select to the new one. Selecting from inside a
    // select or deselect handler is refused with an error.
    void SetSelectedGameObject(SceneObject* selected, BaseEventData* pointer = nullptr);
    bool alreadySelecting() const { return selecting_; }

    // Every enabled raycaster at eventData.position, sorted front first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results);
    // Whether the active module's pointer (-1: any) is over a UI element.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    BaseInputModule* currentInputModule() const { return current_.get(); }
    // Re-reads the input modules on this object.
    void UpdateModules();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ChangeEventModule(BaseInputModule* module);
    std::vector<Ref<BaseInputModule>> modules_;
    Ref<BaseInputModule> current_;
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    BaseEventData dummyData_{this};
};

// Sorts raycast results the way the event system reports them: by camera depth and raycaster
// priority across raycasters, then sorting order, depth within a root canvas, distance, and the
// order found.
bool RaycastComesFirst(const RaycastResult& a, const RaycastResult& b);

}  // namespace arbook
