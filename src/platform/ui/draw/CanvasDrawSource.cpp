/*
 * Turns the graphics under each root canvas into draw items for the render system. For a camera or
 * the overlay, the matching root canvases are walked in sorting order, and Collect() visits their
 * graphics, skips what a mask hides and has Prepare() bring a cached element up to date. The cache
 * is keyed by graphic and keeps a private material and a mesh or text layout between frames. Draw
 * items point into that cache, so entries are dropped only at the end of the frame.
 */
#include "platform/ui/draw/CanvasDrawSource.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gles/GlesFont.h"
#include "platform/render/gles/GlesFontLibrary.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace arbook {

namespace {

// The font name the device draws a UI text with: its family, and ":bold" or ":italic".
std::string FontName(const Text& t) {
    switch (t.fontStyle) {
        case FontStyle::Bold: return t.font + ":bold";
        case FontStyle::Italic: return t.font + ":italic";
        // Both styles together use the bold face.
        case FontStyle::BoldAndItalic: return t.font + ":bold";
        case FontStyle::Normal: break;
    }
    return t.font;
}

// What of `text` fits the element's box: wrapped to its width, cut to its height.
std::string FitToBox(const Text& t, const Rect& box) {
    // Measured with the font the device draws it with.
    const GlesFont* font = GlesFontLibrary::Get(FontName(t));
    std::string s = t.text();
    const float lineHeight = float(std::max(t.fontSize, 1));
    // Without a font to measure with, or without a width, the text keeps its own line breaks.
    if (font && t.horizontalOverflow == HorizontalWrapMode::Wrap && box.width > 0) s = font->Wrap(s, lineHeight, box.width);
    if (t.verticalOverflow == VerticalWrapMode::Truncate) {
        // Line i spans i * step to i * step + lineHeight from the top; lines past the box go.
        const float step = lineHeight * t.lineSpacing;
        // For a line height of 20, spacing 1 and a box 50 high, (50 - 20) / 20 = 1.5 gives 1 + 1 =
        // 2 lines. The small addend keeps a line that fits exactly from being lost to float
        // rounding. With a step of zero or less the lines do not move down, so practically none
        // are cut.
        const int fits = box.height < lineHeight ? 0 : step > 0 ? int((box.height - lineHeight) / step + 1e-4f) + 1 : 1 << 20;
        size_t end = 0;
        // Finds the line break that ends the last fitting line. With fits = 2 and three one-letter
        // lines, end goes 1, then 3, and the text is cut to its first 3 characters. It stays npos
        // when the text has no more lines than fit.
        for (int line = 0; line < fits && end != std::string::npos; ++line) end = s.find('\n', line == 0 ? 0 : end + 1);
        if (fits == 0) s.clear();
        else if (end != std::string::npos) s.resize(end);
    }
    return s;
}

}  // namespace

// What is kept for one graphic between frames. The reference goes empty when the graphic is gone,
// which is how stale entries are found.
struct CanvasDrawSource::Element {
    Ref<Graphic> graphic;
    uint64_t version = 0;
    // Out of the normal range, so the first comparison with a real colour fails and the element
    // gets built.
    Color color{-1};
    std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>("UI element");
    std::unique_ptr<Material> material;  // the graphic's material with its texture
    // The pointer notices a swapped material, the version below one edited in place.
    const Material* source = nullptr;
    uint64_t sourceVersion = 0;
    std::unique_ptr<TextMesh> text;      // a UI text's glyph layout, drawn by the device
    Vec2 textOffset{0};
};

CanvasDrawSource::CanvasDrawSource(Engine& engine) : engine_(engine) {
    engine.Service<RenderSystem>().AddDrawSource(this);
    // Elements that are gone are let go once a frame, after every camera drew.
    frameHook_ = engine.AddPhaseHook(FramePhase::EndOfFrame, [this] {
        // erase() returns the following entry, so the loop can remove while it walks.
        for (auto it = elements_.begin(); it != elements_.end();)
            it = it->second->graphic ? std::next(it) : elements_.erase(it);
    });
}

CanvasDrawSource::~CanvasDrawSource() {
    // The hook captures this object and its elements, so it must be gone before they are.
    engine_.RemovePhaseHook(frameHook_);
    // Looked up rather than demanded, because the render system may no longer exist at shutdown.
    if (auto* rs = engine_.FindService<RenderSystem>()) rs->RemoveDrawSource(this);
}

CanvasDrawSource& CanvasDrawSource::Attach(Engine& engine) { return engine.Service<CanvasDrawSource>(); }

std::vector<Canvas*> CanvasDrawSource::RootCanvases() const {
    std::vector<Canvas*> roots;
    // Nested canvases are left out: their graphics are reached through the root, and would
    // otherwise be drawn twice.
    for (Canvas* c : engine_.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
    // Stable, so canvases of equal order keep the order they were found in.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

// Returns the cached element, rebuilt if needed, or null when the graphic has no material. The
// pointer belongs to the cache.
CanvasDrawSource::Element* CanvasDrawSource::Prepare(Graphic& g) {
    auto& slot = elements_[&g];
    // The key is an address, which a new graphic can reuse before the old entry is dropped; the
    // reference tells the two apart.
    if (!slot || slot->graphic.get() != &g) {
        slot = std::make_unique<Element>();
        slot->graphic = &g;
    }
    Element& e = *slot;
    Material* source = g.material();
    if (!source) return nullptr;
    if (!e.material || e.source != source || e.sourceVersion != source->version()) {
        // A private copy, because the texture set below would otherwise change every user of the
        // shared material.
        e.material = Material::Copy(*source, "UI element");
        e.source = source;
        e.sourceVersion = source->version();
        e.version = 0;
    }
    // Set on each call, before the early return, so a changed texture shows without rebuilding the
    // geometry.
    e.material->set_mainTexture(g.mainTexture());
    const Color color = g.drawColor();
    if (e.version == g.version() && e.color == color) return &e;
    e.version = g.version();
    e.color = color;
    if (auto* t = dynamic_cast<Text*>(&g)) {
        if (!e.text) e.text = std::make_unique<TextMesh>();
        // Canvas units are pixels of the reference size: a line is fontSize units tall.
        e.text->set_fontSize(std::max(t->fontSize, 1));
        e.text->font = FontName(*t);
        e.text->set_characterSize(10.0f);
        const Rect box = g.rectTransform() ? g.rectTransform()->rect() : Rect{};
        e.text->set_text(FitToBox(*t, box));
        e.text->set_color(color);
        e.text->set_anchor(t->alignment);
        // Anchors are numbered in rows of three, so the remainder is the column: left, centre,
        // right.
        e.text->set_alignment(static_cast<TextAlignment>(int(t->alignment) % 3));
        e.text->set_lineSpacing(t->lineSpacing);
        const Rect r = g.rectTransform() ? g.rectTransform()->rect() : Rect{};
        const int col = int(t->alignment) % 3, row = int(t->alignment) / 3;
        // The point of the box the text hangs from. Anchor 4 is column 1, row 1: a box with xMin
        // -50, width 100, yMax 20 and height 40 gives (0, 0), its centre.
        e.textOffset = Vec2(r.xMin() + r.width * 0.5f * col, r.yMax() - r.height * 0.5f * row);
        return &e;
    }
    UIGeometry geo;
    g.PopulateMesh(geo);
    std::vector<Vec3> pos;
    std::vector<Color> col;
    std::vector<Vec2> uv;
    for (const auto& v : geo.vertices) {
        pos.push_back(v.position);
        col.push_back(v.color);
        uv.push_back(v.uv0);
    }
    // Emptied first, so old triangles never refer to a new, shorter vertex list.
    e.mesh->Clear();
    e.mesh->set_vertices(std::move(pos));
    e.mesh->set_colors(std::move(col));
    e.mesh->set_uv(std::move(uv));
    e.mesh->set_triangles(geo.indices);
    return &e;
}

// Items of one canvas share one distance, so their order in the list carries the hierarchy order.
void CanvasDrawSource::Collect(Canvas& root, std::vector<DrawItem>& items, float distance) {
    for (Graphic* g : root.GetComponentsInChildren<Graphic>()) {
        if (!g->isActiveAndEnabled() || !g->rectTransform()) continue;
        // Inside a clipping rectangle: wholly outside is not drawn; the rest is cut at its edges.
        RectMask2D* mask = RectMask2D::Above(g->transform());
        // Tested before Prepare(), so hidden elements are not rebuilt.
        if (mask && !mask->Overlaps(g->rectTransform()->GetWorldCorners())) continue;
        Element* e = Prepare(*g);
        if (!e) continue;
        DrawItem item;
        if (mask) {
            item.clipped = true;
            item.clipCorners = mask->WorldCorners();
        }
        item.material = e->material.get();
        item.renderQueue = e->material->renderQueue();
        item.distance = distance;
        item.localToWorld = g->transform()->localToWorldMatrix();
        Mesh* mesh = e->mesh.get();
        if (e->text) {
            if (e->text->text().empty()) continue;
            // Text draws its glyph layout instead of the element's own mesh, which stays empty.
            mesh = e->text->layoutMesh();
            item.text = e->text.get();
            // The offset is in the element's own space, so it is applied before the element's
            // rotation and scale.
            item.localToWorld = glm::translate(item.localToWorld, Vec3(e->textOffset, 0));
        }
        if (mesh->vertexCount() == 0) continue;
        // Done before the handle is read below, so the item refers to uploaded geometry.
        mesh->PrepareForDraw();
        if (auto* t = e->material->mainTexture()) t->PrepareForDraw();
        item.mesh = mesh->gpuHandle();
        items.push_back(item);
    }
}

void CanvasDrawSource::CollectCameraDraws(const Camera& camera, std::vector<DrawItem>& items) {
    for (Canvas* c : RootCanvases()) {
        const RenderMode mode = c->effectiveRenderMode();
        if (mode == RenderMode::ScreenSpaceCamera && c->worldCamera.get() == &camera) {
            // Layout comes first because meshes and text wrapping are made from the resulting
            // rectangles.
            c->UpdateLayout();
            Collect(*c, items, c->planeDistance);
        } else if (mode == RenderMode::WorldSpace && LayerMask(camera.cullingMask).Contains(c->sceneObject()->layer())) {
            // A world-space canvas sorts with the scene's transparent objects by its distance.
            const Vec3 d = c->transform()->position() - camera.transform()->position();
            Collect(*c, items, glm::length(d));
        }
    }
}

void CanvasDrawSource::CollectOverlayDraws(std::vector<DrawItem>& items) {
    for (Canvas* c : RootCanvases())
        if (c->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay) {
            c->UpdateLayout();
            // The overlay has no camera to measure from, so the distance is 0 and the list order
            // decides.
            Collect(*c, items, 0);
        }
}

}  // namespace arbook
