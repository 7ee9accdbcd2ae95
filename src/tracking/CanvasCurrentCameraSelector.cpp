/*
 * Gives the canvas the main camera once, in Start, after Awake has filled an empty reference; a
 * main camera that changes later is not picked up, and without a canvas nothing happens.
 */
#include "tracking/CanvasCurrentCameraSelector.h"

#include "platform/content/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(CanvasCurrentCameraSelector,
                          [](auto& t) { t.Field("canvas", &CanvasCurrentCameraSelector::canvas); });

void CanvasCurrentCameraSelector::Awake() {
    // What the authoring tools would have filled in.
    if (!canvas) canvas = GetComponent<Canvas>();
}

void CanvasCurrentCameraSelector::Start() {
    if (Canvas* c = canvas.get()) c->worldCamera = Camera::main();
}

}  // namespace arbook
