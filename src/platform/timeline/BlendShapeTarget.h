#pragma once
// A component whose morph-target weights clips animate (a skinned mesh renderer). Weights run
// from 0 to 100 (full shape), as the original engine counts them.

namespace arbook {

class BlendShapeTarget {
public:
    virtual ~BlendShapeTarget() = default;
    virtual int blendShapeCount() const = 0;
    virtual float GetBlendShapeWeight(int index) const = 0;
    virtual void SetBlendShapeWeight(int index, float weight) = 0;
};

}  // namespace arbook
