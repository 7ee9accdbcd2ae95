#pragma once
// An authored path of points for path tweens: content places it on an object and a component
// moves something along it with Tweens::MoveSpline(object, path->points, time).

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class TweenPath : public Component {
public:
    std::vector<Vec3> points;  // world positions, in travel order
};

}  // namespace arbook
