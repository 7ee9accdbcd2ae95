#pragma once
// Input modules with pointers (touches, a mouse, a gaze): one pointer-event record a pointer id,
// moves with enter and exit, drags, and clearing the selection when the pointer presses elsewhere.

#include <map>
#include <memory>

#include "platform/ui/BaseInputModule.h"

namespace arbook {

class PointerInputModule : public BaseInputModule {
public:
    bool IsPointerOverGameObject(int pointerId) const override;
    // Exits everything every pointer is in, drops the pointers and clears the selection.
    void DeactivateModule() override;

protected:
    // Returns whether the record was made now.
    bool GetPointerData(int id, PointerEventData*& data, bool create);
    void RemovePointerData(int id);
    void ProcessMove(PointerEventData& pointer);
    void ProcessDrag(PointerEventData& pointer);
    // Clears the selection unless `currentOverGo` belongs to the selected object's select handler.
    void DeselectIfSelectionChanged(SceneObject* currentOverGo, BaseEventData& pointer);
    void ClearSelection();
    bool SendUpdateEventToSelectedObject();

    std::map<int, std::unique_ptr<PointerEventData>> pointerData_;
};

}  // namespace arbook
