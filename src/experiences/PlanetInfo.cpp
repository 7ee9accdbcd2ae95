/*
 * Loads a named text resource into a text field, sizes that field's rectangle to the text and sets
 * the title. Start must run first, because it caches the rectangle and adds the PlanetSwitch that
 * LoadTextToScrollBar reports each name to. A missing field, rectangle or resource is tolerated,
 * and the remaining parts are still updated.
 */
#include "experiences/PlanetInfo.h"

#include <filesystem>

#include "experiences/PlanetSwitch.h"
#include "platform/content/Resources.h"
#include "platform/content/TextAsset.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/media/AudioManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PlanetInfo, [](auto& t) {
    t.Field("contentText", &PlanetInfo::contentText);
    t.Field("planetNameText", &PlanetInfo::planetNameText);
    t.Field("dpi", &PlanetInfo::dpi);
    t.Method("LoadTextToScrollBar", &PlanetInfo::LoadTextToScrollBar);
    t.Check([](const PlanetInfo& p, std::vector<std::string>& problems) {
        if (!p.contentText) problems.push_back("contentText is not set: no planet text can be shown");
        if (!p.planetNameText) problems.push_back("planetNameText is not set: no title can be shown");
    });
});

namespace {

// Characters, not bytes: a UTF-8 sequence counts once.
size_t CharacterCount(const std::string& s) {
    size_t n = 0;
    // UTF-8 continuation bytes have the top bits 10 and are skipped. An "é" is C3 A9: C3 counts,
    // A9 does not, giving one.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement is not itself searched again.
    // `from` must not be empty, as an empty string is found at every position.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// A name that would read outside the book's resources folder names no resource.
bool InsideResources(const std::string& name) {
    const std::filesystem::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    // Any ".." part is refused, even in "a/../b", which would end up inside the folder.
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

void PlanetInfo::Start() {
    AudioManager::Play("Space");
    const std::string who = "PlanetInfo on '" + TypeRegistry::DisplayName(*this) + "'";
    if (Text* t = contentText.get()) {
        rectTransform = t->GetComponent<RectTransform>();
        // A screen 1080 pixels high at 400 dpi is 2.7 inches, below the limit, and gets the small
        // font.
        if (Screen::height() / Screen::dpi() < SmallScreenInches) t->fontSize = SmallScreenFontSize;
    } else {
        Log::Error(who + ": contentText is not set; planet texts cannot be shown");
    }
    // The switch is added to this same object at run time rather than set as a field.
    planetSwitchScript = sceneObject()->AddComponent<PlanetSwitch>();
}

void PlanetInfo::LoadTextToScrollBar(std::string name) {
    const std::string who = "PlanetInfo on '" + TypeRegistry::DisplayName(*this) + "'";
    // A refused name takes the same path as a missing resource.
    std::shared_ptr<TextAsset> resource = InsideResources(name) ? Resources::Load<TextAsset>(name) : nullptr;
    if (Text* t = contentText.get()) {
        t->set_text("");
        if (resource) {
            t->set_text(t->text() + ReplaceAll(resource->text(), "TAB", "\t"));
            // The width stays and the height follows the length: 200 characters at a dpi of 5 give
            // 1000. Without a resource the last height is kept.
            if (RectTransform* r = rectTransform.get())
                r->set_sizeDelta(
                    Vec2(r->sizeDelta().x, dpi * static_cast<float>(CharacterCount(resource->text()))));
        } else {
            t->set_text("Please add " + name + ".txt to Resources folder");
        }
    } else {
        Log::Error(who + ": contentText is not set; the text of " + name + " cannot be shown");
    }
    if (!resource)
        Log::Warning(who + ": the book has no text resource \"" + name + "\" (" + Resources::Folder + name +
                     ".txt)");
    if (Text* title = planetNameText.get()) title->set_text(name);
    if (PlanetSwitch* s = planetSwitchScript.get()) s->AssignPlanetCameraCoordinates(name);
}

}  // namespace arbook
