/*
 * Compares the boxes that layout groups give their children with positions worked out by hand,
 * then checks a fitted list with a nested row and the quads of a sliced image. The layout tests
 * follow one order: build the elements, set the group's options, run UpdateLayout, then read world
 * corners. Changes made after a pass, such as a new entry, show only after another pass.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UIFixture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace arbook;

namespace {

class LayoutGroups : public arbook::testing::UIFixture {
protected:
    // Screen pixels of the element: xMin, yMin, xMax, yMax.
    static Vec4 Box(SceneObject* o) {
        // Corner 0 is the lower left and corner 2 the upper right; together they give the whole
        // box.
        auto c = o->GetComponent<RectTransform>()->GetWorldCorners();
        return {c[0].x, c[0].y, c[2].x, c[2].y};
    }
};

struct Case {
    const char* name;
    float listHeight;
    // Changes one case's settings on top of the defaults set in the loop. It runs once both
    // children exist, since some cases add a LayoutElement to them.
    std::function<void(LayoutGroup&, SceneObject* a, SceneObject* b)> setUp;
    Vec4 a, b;
};

// The padded area spans x 110 to 380 and, at height 400, y 90 to 420. Children stack downwards
// from the top: A takes 420 to 370, then after the gap of 5 B takes 365 to 305. Centred, A starts
// at 110 + (270 - 100) / 2 = 195.
TEST_F(LayoutGroups, AColumnPlacesAndSizesItsChildrenAsItsSettingsSay) {
    // A 300-wide list at (100, 50), padding 10 left, 20 right, 30 top, 40 bottom, 5 between; a
    // child A of 100 × 50 above a child B of 80 × 60.
    const Case cases[] = {
        {"top left, sizes kept",
         400,
         [](LayoutGroup&, SceneObject*, SceneObject*) {},
         {110, 370, 210, 420},
         {110, 305, 190, 365}},
        {"centred across",
         400,
         [](LayoutGroup& g, SceneObject*, SceneObject*) { g.childAlignment = TextAnchor::UpperCenter; },
         {195, 370, 295, 420},
         {205, 305, 285, 365}},
        {"widths fill the row",
         400,
         [](LayoutGroup& g, SceneObject*, SceneObject*) { g.childControlWidth = true; },
         {110, 370, 380, 420},
         {110, 305, 380, 365}},
        {"heights share the room left",
         400,
         [](LayoutGroup& g, SceneObject*, SceneObject*) {
             // Inside the padding 330 remain, less 5 for the gap is 325. The children's own 50 and
             // 60 leave 215 over, 107.5 for each, so A becomes 157.5 high and B 167.5. In the next
             // case the slots are the same but the children keep their heights at the top of them,
             // which puts B's top at 257.5.
             g.childControlHeight = g.childForceExpandHeight = true;
         },
         {110, 262.5f, 210, 420},
         {110, 90, 190, 257.5f}},
        {"spread without being sized",
         400,
         [](LayoutGroup& g, SceneObject*, SceneObject*) { g.childForceExpandHeight = true; },
         {110, 370, 210, 420},
         {110, 197.5f, 190, 257.5f}},
        {"only the flexible one grows",
         400,
         [](LayoutGroup& g, SceneObject*, SceneObject* b) {
             g.childControlHeight = true;
             // B takes the whole 215 left over and grows from 60 to 275; A, with no flexible
             // height, stays at 50.
             b->AddComponent<LayoutElement>()->flexibleHeight = 1;
         },
         {110, 370, 210, 420},
         {110, 90, 190, 365}},
        {"short of room, each shrinks towards its minimum alike",
         150,
         [](LayoutGroup& g, SceneObject* a, SceneObject* b) {
             // The room is 150 - 70 - 5 = 75, between the minimum total of 30 and the preferred
             // 110. Both therefore go (75 - 30) / 80 = 0.5625 of the way up from their minimum: A
             // gets 10 + 22.5 = 32.5 and B gets 20 + 22.5 = 42.5.
             g.childControlHeight = true;
             auto* la = a->AddComponent<LayoutElement>();
             la->minHeight = 10, la->preferredHeight = 50;
             auto* lb = b->AddComponent<LayoutElement>();
             lb->minHeight = 20, lb->preferredHeight = 60;
         },
         {110, 137.5f, 210, 170},
         {110, 90, 190, 132.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* list = Element(c.name, canvas->sceneObject(), Rect{100, 50, 300, c.listHeight});
        auto* group = list->AddComponent<VerticalLayoutGroup>();
        // The order is left, right, top, bottom, unlike the xMin, yMin, xMax, yMax of the expected
        // boxes.
        group->padding = Vec4(10, 20, 30, 40);
        group->spacing = 5;
        // With width control off this widens only the slots, not the children, which leaves the
        // centred case room to move them.
        group->childForceExpandWidth = true;
        group->childForceExpandHeight = false;
        group->childControlWidth = group->childControlHeight = false;
        auto* a = Element("A", list, Rect{0, 0, 100, 50});
        // Sits between A and B on purpose: if it were counted, it would push B down by its 500 and
        // another gap.
        auto* hidden = Element("Hidden", list, Rect{0, 0, 500, 500});
        hidden->SetActive(false);  // inactive children take no room
        auto* b = Element("B", list, Rect{0, 0, 80, 60});
        c.setUp(*group, a, b);
        canvas->UpdateLayout();
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(Box(a)[i], c.a[i], 1e-3f) << "A, value " << i;
            EXPECT_NEAR(Box(b)[i], c.b[i], 1e-3f) << "B, value " << i;
        }
        // The next case builds its list in the same place, so this one goes first.
        DestroyImmediate(list);
    }
}

TEST_F(LayoutGroups, AFittedListGrowsWithItsEntriesAndARowNestsInIt) {
    auto* list = Element("List", canvas->sceneObject(), Rect{0, 0, 400, 10});
    auto* rt = list->GetComponent<RectTransform>();
    // Anchor and pivot at the top left make added height extend downwards, which the last check
    // relies on.
    rt->set_anchorMin(Vec2(0, 1)), rt->set_anchorMax(Vec2(0, 1)), rt->set_pivot(Vec2(0, 1));
    rt->set_anchoredPosition(Vec2(0));
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childControlWidth = group->childControlHeight = true;
    group->childForceExpandHeight = false;
    // Replaces the starting height of 10 with what the group asks for, so the list follows its
    // entries.
    list->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    auto* row = Element("Row", list, Rect{0, 0, 10, 10});
    auto* rowGroup = row->AddComponent<HorizontalLayoutGroup>();
    rowGroup->childControlWidth = rowGroup->childControlHeight = true;
    rowGroup->childForceExpandHeight = false;
    for (const char* n : {"L", "R"}) {
        auto* le = Element(n, row, Rect{0, 0, 10, 10})->AddComponent<LayoutElement>();
        le->preferredWidth = 50, le->preferredHeight = 40;
    }
    Element("Entry", list, Rect{0, 0, 100, 30});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(rt->rect().height, 40 + 10 + 30) << "the row's height comes from its children";
    EXPECT_FLOAT_EQ(Box(row)[2] - Box(row)[0], 400) << "the list controls the row's width";
    // Both children prefer 50, so they get equal halves of the row's 400, and R starts at 200.
    EXPECT_FLOAT_EQ(Box(engine.Find("Root/List/Row/R"))[0], 200) << "the row's children share its width";
    Element("More", list, Rect{0, 0, 100, 30});
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(rt->rect().height, 40 + 10 + 30 + 10 + 30);
    EXPECT_FLOAT_EQ(Box(list)[3], 500) << "the top edge stays where it was anchored";
}

TEST_F(LayoutGroups, ASlicedImageKeepsItsCornersAndStretchesItsMiddle) {
    Texture2D texture(40, 40, TextureFormat::RGBA32, false, "frame");
    auto sprite = Sprite::Create(&texture, Rect{0, 0, 40, 40}, Vec2(0.5f), 100, Vec4(10, 10, 10, 10));
    auto* o = Element("Frame", canvas->sceneObject(), Rect{0, 0, 200, 100});
    auto* image = o->GetComponent<Image>();
    // The image is handed a bare pointer, so the sprite has to stay in its local variable while
    // meshes are built.
    image->sprite = sprite.get();
    image->type = ImageType::Sliced;
    UIGeometry geo;
    image->PopulateMesh(geo);
    // Three columns by three rows, four vertices each. It is an ASSERT because the lines below
    // index as far as vertex 18.
    ASSERT_EQ(geo.vertices.size(), 9u * 4u);
    // The bottom-left corner quad: 10 canvas units, a quarter of the texture on each side.
    EXPECT_EQ(geo.vertices[0].position, Vec3(0, 0, 0));
    EXPECT_EQ(geo.vertices[2].position, Vec3(10, 10, 0));
    EXPECT_EQ(geo.vertices[2].uv0, Vec2(0.25f, 0.25f));
    // The middle quad stretches over the rest.
    EXPECT_EQ(geo.vertices[4 * 4].position, Vec3(10, 10, 0));
    EXPECT_EQ(geo.vertices[4 * 4 + 2].position, Vec3(190, 90, 0));
    // The far border begins at texel 30 of 40, hence 0.75.
    EXPECT_EQ(geo.vertices[4 * 4 + 2].uv0, Vec2(0.75f, 0.75f));
    // Borders wider than the element shrink in proportion; without the middle, eight quads.
    o->GetComponent<RectTransform>()->set_sizeDelta(Vec2(10, 100));
    // Borders of 10 + 10 in a width of 10 are halved to 5 each, leaving the middle column no
    // width. Two columns by three rows make six quads; the centre belonged to the dropped column
    // anyway. The height of 100 has room, so the vertical border stays 10.
    image->fillCenter = false;
    // Reuses the filled geometry: 24 vertices afterwards mean that it is rebuilt, not appended to.
    image->PopulateMesh(geo);
    EXPECT_EQ(geo.vertices.size(), 6u * 4u) << "the middle column is empty, the centre is not drawn";
    EXPECT_EQ(geo.vertices[2].position, Vec3(5, 10, 0));
}

}  // namespace
