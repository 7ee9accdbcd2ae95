/*
 * Builds the disk's quads as children of its own object and passes its values to the material they
 * share. A setter stores its value and writes it through at once; set_segments also rebuilds the
 * quads. Start completes a disk that came without quads, and Update tells the shader which way the
 * disk faces. A rebuild destroys whatever is parented to the object, so nothing else can be kept
 * there.
 */
#include "space/AccretionDisk.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(AccretionDisk, [](auto& t) {
    t.Field("material", &AccretionDisk::material);
    t.Field("segment", &AccretionDisk::segment);
    t.Field("_size", &AccretionDisk::_size);
    t.Field("_segments", &AccretionDisk::_segments);
    t.Field("_innerRadius", &AccretionDisk::_innerRadius);
    t.Field("_border", &AccretionDisk::_border);
    t.Field("_twist", &AccretionDisk::_twist);
    t.Field("_speed", &AccretionDisk::_speed);
    t.Field("_color", &AccretionDisk::_color);
    t.Field("_color2", &AccretionDisk::_color2);
    t.Method("GenerateSegments", &AccretionDisk::GenerateSegments);
    t.Method("DeleteSegments", &AccretionDisk::DeleteSegments);
    t.Method("ForceUpdate", &AccretionDisk::ForceUpdate);
    t.Check([](const AccretionDisk& d, std::vector<std::string>& problems) {
        if (!d.material) problems.push_back("material is not set: the disk draws nothing");
        if (d._segments < 0) problems.push_back("_segments is negative: the disk has no quads");
    });
});

void AccretionDisk::Write(const char* property, float value) {
    if (Material* m = material.get()) m->SetFloat(property, value);
}

void AccretionDisk::set_size(float value) {
    _size = value;
    transform()->set_localScale(Vec3(value));
}

void AccretionDisk::set_segments(int32_t value) {
    _segments = value;
    // Runs after _segments has changed, because set_color derives the alpha from the count: going
    // from 15 to 30 segments takes it from 1 to 0.5.
    set_color(_color);
    GenerateSegments();
}

void AccretionDisk::set_innerRadius(float value) {
    _innerRadius = value;
    Write("_InnerRadius", value);
}

void AccretionDisk::set_border(float value) {
    _border = value;
    Write("_Border", value);
}

void AccretionDisk::set_twist(float value) {
    _twist = value;
    Write("_Twist", value);
}

void AccretionDisk::set_speed(float value) {
    _speed = value;
    Write("_Speed", value);
}

// The alpha passed in is ignored. It may exceed 1: 5 segments give 3.
void AccretionDisk::set_color(const Color& value) {
    // In floating point: no segments gives an infinite alpha, as the books' disks were made with.
    _color = Color(value.x, value.y, value.z, (1.0f / static_cast<float>(_segments)) * AlphaSegments);
    if (Material* m = material.get()) m->SetColor("_Color", _color);
}

void AccretionDisk::set_color2(const Color& value) {
    _color2 = value;
    if (Material* m = material.get()) m->SetColor("_Color2", _color2);
}

void AccretionDisk::DeleteSegments() {
    // DestroyImmediate takes the child out at once, so childCount falls on each pass; a destroy
    // put off to the end of the frame would keep this loop from ending.
    Transform* t = transform();
    while (t->childCount() > 0) DestroyImmediate(t->GetChild(t->childCount() - 1)->sceneObject());
}

void AccretionDisk::GenerateSegments() {
    if (_segments <= 0) return;
    DeleteSegments();
    for (int32_t i = 0; i < _segments; ++i) {
        SceneObject* quad = Primitives::CreatePrimitive(PrimitiveType::Quad);
        Transform* q = quad->transform();
        // Parented keeping its world pose: every quad starts unrotated in the world, so the turns
        // below are the same whatever the disk's own orientation at this moment.
        q->SetParent(transform(), true);
        q->set_localPosition(Vec3(0));
        // Lays the quad flat first, which makes its own Z axis the disk's axis for the turn below.
        q->Rotate(Vec3(90, 0, 0));
        q->set_localScale(Vec3(SegmentScale));
        auto* r = quad->GetComponent<MeshRenderer>();
        r->shadowCastingMode = ShadowCastingMode::Off;
        r->set_sharedMaterial(material.get());
        // Four segments stand at 0, 90, 180 and 270 degrees. The casts matter: i / _segments in
        // integers would be 0 for each quad.
        q->Rotate(Vec3(0, 0, static_cast<float>(i) / static_cast<float>(_segments) * 360.0f));
        // Comes after the turn, so each quad tilts about its own X axis and the ring leans in no
        // common direction.
        q->Rotate(Vec3(Random::value() * MaxTiltDegrees, 0, 0));
    }
}

void AccretionDisk::ForceUpdate() {
    if (Material* m = material.get()) {
        m->SetFloat("_InnerRadius", _innerRadius);
        m->SetFloat("_Twist", _twist);
        m->SetFloat("_Speed", _speed);
        // Written as stored, alpha included, so _color has to have been through set_color since
        // the count last changed.
        m->SetColor("_Color", _color);
        m->SetColor("_Color2", _color2);
    }
    transform()->set_localScale(Vec3(_size));
    GenerateSegments();
}

void AccretionDisk::Start() {
    // A disk written in a book's scene without its quads (no editor ran its property writes):
    // built from its values once, with its border too.
    if (transform()->childCount() > 0 || _segments <= 0) return;
    if (!material)
        Log::Error("AccretionDisk on '" + TypeRegistry::DisplayName(*this) +
                   "': material is not set; the disk draws nothing");
    // Replaces the authored alpha with the one for the segment count before ForceUpdate writes
    // _color as it stands.
    set_color(_color);
    set_border(_border);
    ForceUpdate();
}

void AccretionDisk::Update() {
    if (Material* m = material.get()) m->SetVector("_ParentRotation", Vec4(transform()->forward(), 0));
}

}  // namespace arbook
