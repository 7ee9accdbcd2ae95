#pragma once
// A flat glowing disk drawn by a ring of overlapping quads that share one material, each turned a
// little further about the disk's axis and tilted by a few random degrees, so the ring has a soft
// thickness. The colour's alpha is 15 / segments: the summed brightness of the overlapping quads
// stays the same whatever their number.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/AssetRef.h"

namespace arbook {

class Material;
class SceneObject;

class AccretionDisk : public Component {
public:
    static constexpr float SegmentScale = 70.0f;
    static constexpr float MaxTiltDegrees = 5.0f;
    // Segments whose colours sum to the colour given.
    static constexpr float AlphaSegments = 15.0f;

    AssetRef<Material> material;  // shared by every segment quad; set by the creator
    Ref<SceneObject> segment;     // not driven
    float _size = 0;
    int32_t _segments = 0;
    float _innerRadius = 0;
    float _border = 1;
    float _twist = 0;
    float _speed = 0;
    Color _color{1};
    Color _color2{1};

    float size() const { return _size; }
    void set_size(float value);
    int32_t segments() const { return _segments; }
    // Rebuilds the quads; the colour's alpha follows the new count.
    void set_segments(int32_t value);
    float innerRadius() const { return _innerRadius; }
    void set_innerRadius(float value);
    float border() const { return _border; }
    void set_border(float value);
    float twist() const { return _twist; }
    void set_twist(float value);
    float speed() const { return _speed; }
    void set_speed(float value);
    Color color() const { return _color; }
    // Takes red, green and blue; the alpha is 15 / segments.
    void set_color(const Color& value);
    Color color2() const { return _color2; }
    void set_color2(const Color& value);

    // Nothing when there are no segments (the quads there are stay); otherwise new quads.
    void GenerateSegments();
    void DeleteSegments();
    // Writes every shader value but the border again and rebuilds the quads.
    void ForceUpdate();

    void Start() override;
    void Update() override;

private:
    void Write(const char* property, float value);
};

}  // namespace arbook
