#pragma once

#include <vector>

namespace arbook {

class SceneObject;

class HelperMethods {
public:
    // A new list of `go`'s direct children, in child order.
    static std::vector<SceneObject*> GetChildren(SceneObject* go);
};

}  // namespace arbook
