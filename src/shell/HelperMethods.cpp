/*
 * Lists an object's direct children as raw pointers; a null object gives an empty list.
 */
#include "shell/HelperMethods.h"

#include "platform/core/SceneObject.h"

namespace arbook {

std::vector<SceneObject*> HelperMethods::GetChildren(SceneObject* go) {
    std::vector<SceneObject*> out;
    if (!go) return out;
    for (auto& c : go->children()) out.push_back(c.get());
    return out;
}

}  // namespace arbook
