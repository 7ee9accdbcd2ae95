/*
 * Turns a ray from the camera into hover calls on the reticle. Update compares the item hit now
 * with the one from the last hit: the same item again means Hovering, repeated each frame, and a
 * change or a miss means a single EndHovering. isHovering remembers whether there is a hover to
 * end.
 */
#include "gaze/GazeRaycast.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(GazeRaycast, [](auto& t) {
    t.Field("cameraTransform", &GazeRaycast::cameraTransform);
    t.Property(
        "layerMasks", [](const GazeRaycast& g) { return g.layerMasks.value; },
        [](GazeRaycast& g, int mask) { g.layerMasks = LayerMask(mask); });
    t.Field("reticle", &GazeRaycast::reticle);
    t.Field("debug", &GazeRaycast::debug);
    t.Field("debugSphere", &GazeRaycast::debugSphere);
    t.Field("dist", &GazeRaycast::dist);
});

void GazeRaycast::Update() {
    Transform* camera = cameraTransform.get();
    if (!camera) return;
    const Ray ray(camera->position(), camera->forward());
    RaycastHit hit;
    GazeReticle* target = reticle.get();
    if (Physics::Raycast(ray, hit, dist, layerMasks)) {
        currentObject =
            hit.collider ? hit.collider->sceneObject()->GetComponent<IGazeInteraction>() : nullptr;
        // Moving from A to B takes two frames: the first differs from lastObject and ends A's
        // hover, the second matches and starts B's. A collider without a gaze item gives null,
        // which also ends the hover.
        if (currentObject && currentObject == lastObject) {
            isHovering = true;
            if (target) target->Hovering(currentObject.get());
        } else if (isHovering) {
            isHovering = false;
            if (target) target->EndHovering(lastObject.get());
        }
        // This has to follow the branches above, since EndHovering needs the item that was left.
        lastObject = currentObject;
        if (debug) PlaceDebugSphere(hit.distance, Colors::green);
    } else {
        if (isHovering) {
            isHovering = false;
            if (target) target->EndHovering(lastObject.get());
        }
        if (debug) PlaceDebugSphere(dist, Colors::blue);
    }
}

// Marks where the ray ended: green at the hit, or blue at the full range of dist after a miss.
void GazeRaycast::PlaceDebugSphere(float distance, const Color& color) {
    SceneObject* sphere = debugSphere.get();
    Transform* camera = cameraTransform.get();
    if (!sphere || !camera) return;
    sphere->transform()->set_position(camera->position() + camera->forward() * distance);
    if (auto* renderer = sphere->GetComponent<Renderer>())
        if (Material* material = renderer->material()) material->set_color(color);
}

}  // namespace arbook
