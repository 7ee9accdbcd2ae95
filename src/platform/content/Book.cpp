/*
 * Opens a book folder and answers questions about its contents. Open reads project.json, checks it
 * key by key and throws at the first problem with the JSON path of the faulty value, so a caller
 * gets either a fully checked book or an exception. Scenes are read before the start scene because
 * the latter is checked against their list. Addressables and file listings are read from disk on
 * each call and not kept in the book. The JSON helpers turn read and parse failures into content
 * errors under the name the caller wants shown.
 */
#include "platform/content/Book.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonText.h"
#include "platform/core/InputFile.h"

namespace fs = std::filesystem;

namespace arbook {

namespace {

constexpr const char* kSceneExtension = ".scene.json";

std::string SceneNameOf(const std::string& path) {
    std::string file = fs::path(path).filename().string();
    // 11 is the length of ".scene.json", so "scenes/Intro.scene.json" gives "Intro"; change it
    // together with kSceneExtension. Any other file loses just its last extension:
    // "Intro.part.json" gives "Intro.part".
    if (AssetLoaderRegistry::HasExtension(file, kSceneExtension)) return file.substr(0, file.size() - 11);
    return fs::path(path).stem().string();
}

}  // namespace

std::string ReadJsonFileText(const std::string& fullPath, const std::string& shownAs) {
    // One allocation of the file's size: a growing buffer's large reallocations each make the
    // allocator sweep every small free block, which costs more than the parse on large scenes.
    // The spare bytes past the end let the fast parser read the text where it is.
    std::string text;
    if (std::string e = ReadInputFile(fullPath, kMaxContentFileBytes, text, kJsonPadding); !e.empty())
        throw ContentError(shownAs, "", e == "no such file" ? "cannot read the file" : e);
    return text;
}

nlohmann::json ParseJsonFileText(const std::string& text, const std::string& shownAs) {
    // Runs before the parser, so a text with a nesting problem is refused without being parsed.
    if (std::string e = JsonNestingProblem(text.data(), text.size()); !e.empty())
        throw ContentError(shownAs, "", "invalid JSON: " + e);
    try {
        return ParseJsonText(text);
    } catch (const nlohmann::json::exception& e) {
        // parse_error, and out_of_range for a number past a double's range ("1e400")
        throw ContentError(shownAs, "", std::string("invalid JSON: ") + e.what());
    }
}

nlohmann::json ReadJsonFile(const std::string& fullPath, const std::string& shownAs) {
    return ParseJsonFileText(ReadJsonFileText(fullPath, shownAs), shownAs);
}

std::shared_ptr<Book> Book::Open(const std::string& folder) {
    const std::string file = "project.json";
    auto book = std::make_shared<Book>();
    book->root_ = fs::path(folder).lexically_normal().string();
    // Normalising "books/tale/" keeps the final slash. Without it FullPath adds a single separator
    // and the default name below is "tale", where a path ending in a slash has an empty file name.
    // The size test keeps a bare "/" intact.
    if (book->root_.size() > 1 && book->root_.back() == '/') book->root_.pop_back();
    std::error_code ec;
    if (!fs::is_directory(book->root_, ec)) throw ContentError(folder, "", "not a book folder");
    nlohmann::json j = ReadJsonFile(book->FullPath(file), file);
    // Always throws, so the checks below can go on to use a value as soon as its test has passed.
    auto fail = [&](const std::string& path, const std::string& problem) {
        throw ContentError(file, path, problem);
    };
    if (!j.is_object()) fail("$", "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "name" && it.key() != "scenes" && it.key() != "startScene" && it.key() != "layers" &&
            it.key() != "settings")
            fail(std::string("$.") + it.key(),
                 std::string("unknown key '") + it.key() + "' (name, scenes, startScene, layers, settings)");
    // The folder's name stands in when "name" is absent.
    book->name_ = fs::path(book->root_).filename().string();
    if (j.contains("name")) {
        if (!j["name"].is_string()) fail("$.name", "expected a string");
        book->name_ = j["name"].get<std::string>();
    }
    if (!j.contains("scenes") || !j["scenes"].is_array())
        fail("$.scenes", "expected an array of scene paths");
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        auto& s = j["scenes"][i];
        std::string at = std::string("$.scenes[") + std::to_string(i) + "]";
        if (!s.is_string()) fail(at, "expected a scene path");
        std::string path = s.get<std::string>();
        // With an error code: a path longer than a file name may be is an error, not an exception.
        if (!fs::is_regular_file(book->FullPath(path), ec))
            fail(at, std::string("no scene file '") + path + "'" +
                         (ec && ec != std::errc::no_such_file_or_directory ? " (" + ec.message() + ")"
                                                                           : std::string()));
        BookScene scene{SceneNameOf(path), path};
        // Scenes are looked up by name, so names must be unique even across folders:
        // "a/Intro.scene.json" and "b/Intro.scene.json" clash, and the error points at the second.
        for (auto& other : book->scenes_)
            if (other.name == scene.name) fail(at, "a second scene named '" + scene.name + "'");
        book->scenes_.push_back(scene);
    }
    if (j.contains("startScene")) {
        auto& s = j["startScene"];
        if (s.is_number_integer()) {
            book->startScene_ = s.get<int>();
            // With three scenes, 0 to 2 are accepted. An empty scene list refuses every index.
            if (book->startScene_ < 0 || book->startScene_ >= static_cast<int>(book->scenes_.size()))
                fail("$.startScene", "no scene with build index " + s.dump());
        } else if (s.is_string()) {
            // SceneIndex gives -1 for an unknown name, which the next test turns into an error. A
            // scene's path works here as well as its name.
            book->startScene_ = book->SceneIndex(s.get<std::string>());
            if (book->startScene_ < 0)
                fail("$.startScene", "no scene '" + s.get<std::string>() + "' in the build list");
        } else {
            fail("$.startScene", "expected a scene name or build index");
        }
    }
    if (j.contains("layers")) {
        auto& l = j["layers"];
        if (!l.is_array() || l.size() > Layers::Count)
            fail("$.layers", "expected an array of at most 32 layer names");
        // An authored list replaces all earlier names and is not merged with them, so layers past
        // its end are left nameless.
        book->layers_.fill("");
        for (size_t i = 0; i < l.size(); ++i) {
            if (!l[i].is_string())
                fail(std::string("$.layers[") + std::to_string(i) + "]", "expected a layer name");
            book->layers_[i] = l[i].get<std::string>();
            // Compares with the names before this one, so a repeat is reported at its later place:
            // ["A", "B", "A"] fails at $.layers[2]. Empty names mark unnamed layers and may
            // repeat.
            for (size_t k = 0; k < i; ++k)
                if (!book->layers_[i].empty() && book->layers_[k] == book->layers_[i])
                    fail(std::string("$.layers[") + std::to_string(i) + "]",
                         "a second layer named '" + book->layers_[i] + "'");
        }
    }
    if (j.contains("settings")) {
        if (!j["settings"].is_object()) fail("$.settings", "expected an object");
        // Kept as raw JSON; nothing inside it is checked here.
        book->settings_ = j["settings"];
    }
    return book;
}

// Returns the position in the project's scene list, which is the build index, or -1 when neither a
// name nor a path matches. The comparison is exact, including case.
int Book::SceneIndex(const std::string& nameOrPath) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == nameOrPath || scenes_[i].path == nameOrPath) return static_cast<int>(i);
    return -1;
}

std::string Book::FullPath(const std::string& relative) const {
    // Joining an absolute path to the root would give a wrong path, so it is returned unchanged.
    if (fs::path(relative).is_absolute()) return relative;
    return root_ + "/" + relative;
}

std::map<std::string, AddressableEntry> Book::ReadAddressables() const {
    const std::string file = "addressables.json";
    std::map<std::string, AddressableEntry> out;
    std::error_code ec;
    // The file is optional: a book without one has no addressables, while one that exists but is
    // malformed throws.
    if (!fs::exists(FullPath(file), ec)) return out;
    nlohmann::json j = ReadJsonFile(FullPath(file), file);
    if (!j.is_object()) throw ContentError(file, "$", "expected an object of address → asset path");
    for (auto it = j.begin(); it != j.end(); ++it) {
        // The key is dumped as a JSON string, so an address with dots or slashes stays readable in
        // the error path: ui/logo.png is shown as $["ui/logo.png"].
        std::string at = "$[" + nlohmann::json(it.key()).dump() + "]";
        AddressableEntry e{it.key(), {}, {}};
        // A plain string is the short form and gives an entry without labels. The object form
        // needs a string "path", and its "labels" may be left out.
        if (it->is_string()) {
            e.path = it->get<std::string>();
        } else if (it->is_object() && it->contains("path") && (*it)["path"].is_string()) {
            e.path = (*it)["path"].get<std::string>();
            if (it->contains("labels")) {
                auto& labels = (*it)["labels"];
                if (!labels.is_array())
                    throw ContentError(file, at + ".labels", "expected an array of strings");
                for (auto& l : labels) {
                    if (!l.is_string())
                        throw ContentError(file, at + ".labels", "expected an array of strings");
                    e.labels.push_back(l.get<std::string>());
                }
            }
        } else {
            throw ContentError(file, at, "expected an asset path or {\"path\", \"labels\"}");
        }
        out.emplace(it.key(), std::move(e));
    }
    return out;
}

std::vector<std::string> Book::ListFiles(const std::string& folder, const std::string& extension) const {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path base = FullPath(folder);
    // A missing folder gives an empty list, not an error.
    if (!fs::is_directory(base, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(base, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file()) continue;
        // Relative to the book's root and not to `folder`, with forward slashes, so results have
        // the form of content paths: listing "scenes" gives "scenes/Intro.scene.json".
        std::string rel = fs::relative(it->path(), root_).generic_string();
        if (extension.empty() || AssetLoaderRegistry::HasExtension(rel, extension)) out.push_back(rel);
    }
    // Directory iteration has no specified order, so sorting makes the result the same from run to
    // run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace arbook
