/*
 * Turns a font name from a text into one baked font shared by the whole process. Get looks in its
 * table of names, then asks Resolve for a file path and bakes that file unless a font is already
 * held for it. Resolve splits off the style and tries the open book, then fontconfig, then the
 * default path. A file that fails to load gives way to the default font, and a null result means
 * that font failed too.
 */
#include "platform/render/gles/GlesFontLibrary.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/render/gles/GlesError.h"
#include "platform/render/gles/GlesFont.h"

namespace arbook {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "Quicksand:bold" -> family "Quicksand", style "bold".
void Split(const std::string& name, std::string& family, std::string& style) {
    // With no colon, substr takes the whole name and the style stays empty. In "Quicksand:bold"
    // the colon is at index 9, so the family is the first nine characters.
    const size_t colon = name.find(':');
    family = name.substr(0, colon);
    style = colon == std::string::npos ? std::string() : Lower(name.substr(colon + 1));
}

std::string InBook(const std::string& family, const std::string& style) {
    const Book* book = SceneManager::book();
    // The family becomes part of a path, so one holding a slash or ".." finds nothing here and
    // goes on to the host lookup.
    if (!book || family.empty() || family.find('/') != std::string::npos ||
        family.find("..") != std::string::npos)
        return {};
    const fs::path dir = fs::path(book->root()) / "assets" / "fonts";
    std::string suffix;
    if (!style.empty()) {
        // The style "bold" becomes "-Bold", so "Quicksand:bold" looks for Quicksand-Bold.ttf and
        // then Quicksand-Bold.otf.
        suffix = style;
        suffix[0] = char(std::toupper(static_cast<unsigned char>(suffix[0])));
        suffix = "-" + suffix;
    }
    for (const char* ext : {".ttf", ".otf"}) {
        std::error_code ec;
        const fs::path p = dir / (family + suffix + ext);
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

// The host's file for the family, only when fontconfig really has that family (it would
// otherwise answer with its own fallback).
std::string OnHost(const std::string& family, const std::string& style) {
    // Its configuration is let go at exit, so leak checks see only what is really lost.
    static bool ready = FcInit() && std::atexit(FcFini) == 0;
    if (!ready || family.empty()) return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (style == "bold") FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    if (style == "italic") FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    // The configuration's rules and the defaults must be applied to the pattern before FcFontMatch
    // for its answer to be right.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    if (match) {
        // Both strings belong to match, so the path is copied into file before match is destroyed.
        FcChar8* got = nullptr;
        FcChar8* path = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &got) == FcResultMatch &&
            Lower(reinterpret_cast<const char*>(got)) == Lower(family) &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

}  // namespace

std::string GlesFontLibrary::Resolve(const std::string& name) {
    std::string family, style;
    Split(name, family, style);
    if (family.empty() || family == "Arial") return GlesFont::DefaultPath;
    if (std::string p = InBook(family, style); !p.empty()) return p;
    if (std::string p = OnHost(family, style); !p.empty()) return p;
    static std::set<std::string> warned;
    if (warned.insert(name).second)
        Log::Warning("Font '" + name +
                     "' is neither in the book's assets/fonts nor on this host; texts use " +
                     GlesFont::DefaultPath);
    return GlesFont::DefaultPath;
}

const GlesFont* GlesFontLibrary::Get(const std::string& name) {
    // By name, then by file: several names may come to one file, baked once.
    static std::map<std::string, const GlesFont*> byName;
    static std::map<std::string, std::unique_ptr<GlesFont>> byFile;
    if (auto it = byName.find(name); it != byName.end()) return it->second;
    const std::string path = Resolve(name);
    // A std::map does not move its elements, so this reference outlasts the insertions of the
    // nested Get below.
    auto& slot = byFile[path];
    if (!slot) {
        try {
            slot = std::make_unique<GlesFont>(path);
        } catch (const GlesError& e) {
            if (path != GlesFont::DefaultPath) {
                Log::Error(std::string(e.what()) + "; texts in '" + name + "' use the default font");
                // The empty name resolves to the default path, so if the nested call fails it
                // takes the other branch and cannot recurse again.
                return byName[name] = Get("");
            }
            Log::Error(std::string(e.what()) + "; texts are drawn as boxes");
        }
    }
    return byName[name] = slot.get();
}

}  // namespace arbook
