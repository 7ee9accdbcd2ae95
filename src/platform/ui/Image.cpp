/*
 * Builds the mesh for an element showing a sprite: a plain quad, a frame of up to nine parts, a
 * quad cut short by a linear fill, or a triangle fan for a radial fill. PopulateMesh gets the
 * target area from DrawingRect and chooses the shape, leaving the harder ones to PopulateSliced
 * and PopulateRadial. The radial path takes its centre and sweep from Layout and its outline
 * points from Boundary, all in a unit square that is mapped to positions and texture coordinates
 * at the end. The alpha hit test measures against the same DrawingRect.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/content/TypeRegistry.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(ImageType, {{"Simple", ImageType::Simple},
                                 {"Sliced", ImageType::Sliced},
                                 {"Tiled", ImageType::Tiled},
                                 {"Filled", ImageType::Filled}});
ARBOOK_REGISTER_ENUM(FillMethod, {{"Horizontal", FillMethod::Horizontal},
                                  {"Vertical", FillMethod::Vertical},
                                  {"Radial90", FillMethod::Radial90},
                                  {"Radial180", FillMethod::Radial180},
                                  {"Radial360", FillMethod::Radial360}});

ARBOOK_REGISTER_COMPONENT(Image, [](auto& t) {
    t.template Base<Graphic>();
    t.Field("sprite", &Image::sprite);
    t.Field("type", &Image::type);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    t.Field("fillCenter", &Image::fillCenter);
    t.Field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold);
});

void Image::set_fillAmount(float v) {
    // Clamped before comparing, so setting 1.5 on a full image changes nothing and leaves the
    // version alone.
    v = Mathf::Clamp01(v);
    if (v == fillAmount_) return;
    fillAmount_ = v;
    SetVerticesDirty();
}

Texture* Image::mainTexture() const {
    if (sprite && sprite->texture) return sprite->texture.get();
    return Graphic::mainTexture();
}

// Needs a RectTransform, which PopulateMesh checks for first. Heights of zero return the full
// rectangle, which avoids dividing by them.
Rect Image::DrawingRect() const {
    Rect r = rectTransform()->rect();
    if (!preserveAspect || !sprite || sprite->rect.height <= 0 || r.height <= 0) return r;
    const float spriteAspect = sprite->rect.width / sprite->rect.height;
    const Vec2 pivot = rectTransform()->pivot();
    // The rectangle is too wide for the sprite. A square sprite in 200 by 100 gets width 100, and
    // a pivot of 0.5 moves x by half of the spare 100, which is 50.
    if (r.width / r.height > spriteAspect) {
        const float w = r.height * spriteAspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        // The same for a rectangle that is too tall: a square sprite in 100 by 200 gets height
        // 100, and y moves by the pivot's share of the rest.
        const float h = r.width / spriteAspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

bool Image::IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const {
    // A threshold of zero or less turns the alpha test off, and one above 1 refuses every point.
    if (alphaHitTestMinimumThreshold <= 0) return true;
    if (alphaHitTestMinimumThreshold > 1) return false;
    auto* tex = sprite ? dynamic_cast<Texture2D*>(sprite->texture.get()) : nullptr;
    // Without a Texture2D there are no pixels to sample, so the point counts as a hit.
    if (!tex) return true;
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera,
                                                                  local))
        return false;
    const Rect r = DrawingRect();
    if (r.width <= 0 || r.height <= 0) return false;
    const Vec2 n = (local - r.position()) / r.size();
    const Rect s = sprite->rect;
    // Maps the fraction of the drawn area to a texture pixel. For a sprite starting at x 64 and 32
    // wide, 0.5 reads column 80.
    return tex->GetPixel(int(s.x + n.x * s.width), int(s.y + n.y * s.height)).w >=
           alphaHitTestMinimumThreshold;
}

void Image::PopulateMesh(UIGeometry& out) const {
    out = {};
    if (!rectTransform()) return;
    const Rect r = DrawingRect();
    const Rect uv = sprite ? sprite->uvRect() : Rect{0, 0, 1, 1};
    auto toPos = [&](Vec2 n) { return r.position() + n * r.size(); };
    auto toUv = [&](Vec2 n) { return uv.position() + n * uv.size(); };
    // A sliced image without a sprite or a border has nothing to slice and falls through to the
    // plain quad.
    if (type == ImageType::Sliced && sprite && sprite->border != Vec4(0)) {
        PopulateSliced(out, r);
        return;
    }
    if (type != ImageType::Filled) {
        AddQuad(out, toPos(Vec2(0)), toPos(Vec2(1)), toUv(Vec2(0)), toUv(Vec2(1)));
        return;
    }
    // Leaves the mesh empty, as out was cleared above.
    if (fillAmount_ <= 0) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        // The cut is made in unit coordinates and applied to positions and texture alike, so the
        // sprite is uncovered and not squeezed. A horizontal fill of 0.25 with origin 1 sets lo.x
        // to 0.75 and shows the right quarter.
        Vec2 lo(0), hi(1);
        if (fillOrigin == 1)
            lo[axis] = 1 - fillAmount_;
        else
            hi[axis] = fillAmount_;
        AddQuad(out, toPos(lo), toPos(hi), toUv(lo), toUv(hi));
        return;
    }
    PopulateRadial(out, r, uv);
}

void Image::PopulateSliced(UIGeometry& out, const Rect& r) const {
    const Sprite& s = *sprite;
    const Rect uv = s.uvRect();
    const Canvas* c = canvas();
    // Converts sprite pixels to canvas units. With a reference of 100 and a sprite at 50, each
    // pixel spans 2 units before the multiplier. The lower bounds keep the divisor and the factor
    // above zero.
    const float unitsPerPixel = (c ? c->referencePixelsPerUnit : 100.0f) / std::max(s.pixelsPerUnit, 1e-4f) *
                                std::max(pixelsPerUnitMultiplier, 1e-4f);
    // Border: left, bottom, right, top in sprite pixels. Borders wider than the rectangle shrink
    // in proportion, so the corners still meet.
    Vec2 lo(s.border.x, s.border.y), hi(s.border.z, s.border.w);
    Vec2 loPos = lo * unitsPerPixel, hiPos = hi * unitsPerPixel;
    for (int a = 0; a < 2; ++a) {
        const float total = loPos[a] + hiPos[a];
        // Each axis is handled by itself. Borders of 30 and 50 in a width of 40 give k = 0.5 and
        // shrink to 15 and 25.
        if (total > r.size()[a] && total > 0) {
            const float k = r.size()[a] / total;
            loPos[a] *= k;
            hiPos[a] *= k;
        }
    }
    const float xs[4] = {r.xMin(), r.xMin() + loPos.x, r.xMax() - hiPos.x, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + loPos.y, r.yMax() - hiPos.y, r.yMax()};
    const Vec2 texSize = s.rect.size();
    // Texture cuts use the unshrunk borders, so a corner squeezed on screen still shows its whole
    // artwork. A border of 8 on a sprite 32 wide cuts a quarter of the way into the uv range.
    const float us[4] = {uv.xMin(), uv.xMin() + uv.width * lo.x / std::max(texSize.x, 1.0f),
                         uv.xMax() - uv.width * hi.x / std::max(texSize.x, 1.0f), uv.xMax()};
    const float vs[4] = {uv.yMin(), uv.yMin() + uv.height * lo.y / std::max(texSize.y, 1.0f),
                         uv.yMax() - uv.height * hi.y / std::max(texSize.y, 1.0f), uv.yMax()};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter) continue;
            // Skips empty cells, such as a side without a border or a middle that shrunken borders
            // have used up.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            AddQuad(out, Vec2(xs[x], ys[y]), Vec2(xs[x + 1], ys[y + 1]), Vec2(us[x], vs[y]),
                    Vec2(us[x + 1], vs[y + 1]));
        }
}

namespace {

// A radial fill as seen in the unit square of the rectangle: a centre on a corner, an edge or the
// middle, the direction the sweep starts from, and how far a full sweep goes.
struct RadialLayout {
    Vec2 centre;
    float startDegrees;  // counter-clockwise from +x
    // Signed: negative turns clockwise.
    float sweepDegrees;
};

// Picks the centre, start angle and signed sweep. Radial90 with origin 0 runs from 0 to 90 degrees
// counter-clockwise, or starts at 90 with a sweep of -90 when clockwise.
RadialLayout Layout(FillMethod method, int origin, bool clockwise) {
    // For each origin: where the centre sits and the two edge directions bounding the sweep,
    // the clockwise-most first.
    struct Entry {
        Vec2 centre;
        float cwEnd, ccwEnd;
    };
    Entry e{};
    float sweep = 360;
    switch (method) {
        case FillMethod::Radial90: {
            static const Entry t[4] = {
                {{0, 0}, 0, 90}, {{0, 1}, 270, 360}, {{1, 1}, 180, 270}, {{1, 0}, 90, 180}};
            // The mask keeps any origin inside the four entries: 5 picks entry 1.
            e = t[origin & 3];
            sweep = 90;
            break;
        }
        case FillMethod::Radial180: {
            // Ranges that pass a full turn are written beyond 360, as in 270 to 450, so ccwEnd
            // stays the larger number and the sweep is plain addition.
            static const Entry t[4] = {
                {{0.5f, 0}, 0, 180}, {{0, 0.5f}, 270, 450}, {{0.5f, 1}, 180, 360}, {{1, 0.5f}, 90, 270}};
            e = t[origin & 3];
            sweep = 180;
            break;
        }
        default: {
            static const float start[4] = {270, 0, 90, 180};  // bottom, right, top, left
            const float s = start[origin & 3];
            return {Vec2(0.5f), s, clockwise ? -360.0f : 360.0f};
        }
    }
    // Clockwise sweeps start from the counter-clockwise edge and turn towards the other.
    return clockwise ? RadialLayout{e.centre, e.ccwEnd, -sweep} : RadialLayout{e.centre, e.cwEnd, sweep};
}

// Where a ray from `c` at `degrees` leaves the unit square (c is inside or on its border). The
// angle is taken in a frame scaled so the square's extent around c is the same on both axes,
// so a corner of the square lies on a diagonal.
Vec2 Boundary(Vec2 c, Vec2 scale, float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    const Vec2 d(std::cos(a) * scale.x, std::sin(a) * scale.y);
    float t = std::numeric_limits<float>::infinity();
    // Finds how far the ray travels to the side it heads for on each axis; the nearer one is the
    // exit. From the middle at 45 degrees both give about 1.414, which lands on the corner (1, 1).
    // Components close to zero are skipped instead of being divided by.
    for (int i = 0; i < 2; ++i) {
        if (d[i] > 1e-7f) t = std::min(t, (1 - c[i]) / d[i]);
        if (d[i] < -1e-7f) t = std::min(t, -c[i] / d[i]);
    }
    return c + d * t;
}

}  // namespace

void Image::PopulateRadial(UIGeometry& out, const Rect& r, const Rect& uv) const {
    const RadialLayout L = Layout(fillMethod, fillOrigin, fillClockwise);
    const Vec2 c = L.centre;
    // Distance from the centre to the farther side on each axis: 1 for a centre in a corner, 0.5
    // and 1 for one in the middle of the bottom edge.
    const Vec2 scale(std::max(c.x, 1 - c.x), std::max(c.y, 1 - c.y));
    // Half of a clockwise Radial360 from the bottom runs from 270 to 90, passing the corners at
    // 225 and 135, so the left half is drawn with three triangles.
    const float end = L.startDegrees + L.sweepDegrees * fillAmount_;
    // A clockwise end is smaller than its start, so the bounds are ordered for the range test.
    const float lo = std::min(L.startDegrees, end), hi = std::max(L.startDegrees, end);

    std::vector<float> angles{L.startDegrees};
    // Corners of the square strictly inside the swept range keep the outline on the rectangle.
    for (Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        const Vec2 d = (corner - c) * scale;
        // A corner that coincides with the centre has no direction.
        if (glm::length(corner - c) < 1e-6f) continue;
        // Dividing by the squared scale undoes the multiplication above and leaves the corner in
        // the frame Boundary uses. From centre (0.5, 0), corner (1, 1) comes out at 45 degrees,
        // and Boundary turns 45 back into that corner.
        float deg = std::atan2(d.y / (scale.y * scale.y), d.x / (scale.x * scale.x)) * Mathf::Rad2Deg;
        // atan2 yields -180 to 180 while sweeps can reach from -360 to 630, so whole turns are
        // tried: -135 matches a 180 to 360 sweep as 225. The small margin keeps a corner from
        // repeating the start or end point.
        for (float k = -720; k <= 720; k += 360)
            if (deg + k > lo + 1e-4f && deg + k < hi - 1e-4f) angles.push_back(deg + k);
    }
    angles.push_back(end);
    // Only the corners between the fixed start and end are sorted, in the direction of the sweep;
    // out of order, the fan would fold over itself.
    std::sort(angles.begin() + 1, angles.end() - 1,
              [&](float a, float b) { return L.sweepDegrees < 0 ? a > b : a < b; });

    const Color col = drawColor();
    // Appends one vertex and returns its index, using the same unit point for position and texture
    // so both stay aligned.
    auto vertex = [&](Vec2 n) {
        out.vertices.push_back({Vec3(r.position() + n * r.size(), 0), col, uv.position() + n * uv.size()});
        return int(out.vertices.size()) - 1;
    };
    const int centre = vertex(c);
    int prev = vertex(Boundary(c, scale, angles[0]));
    for (size_t i = 1; i < angles.size(); ++i) {
        const int next = vertex(Boundary(c, scale, angles[i]));
        // A clockwise sweep gives clockwise triangles (front faces towards the viewer).
        if (L.sweepDegrees < 0)
            out.indices.insert(out.indices.end(), {centre, prev, next});
        else
            out.indices.insert(out.indices.end(), {centre, next, prev});
        // Neighbouring triangles share this outline vertex, and all of them share the centre.
        prev = next;
    }
}

}  // namespace arbook
