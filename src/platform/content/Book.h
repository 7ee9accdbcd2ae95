#pragma once
// A book folder: project.json (scene build list, start scene, layers, settings), scenes/,
// templates/, assets/, addressables.json, packaged/.

#include <array>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/content/Layers.h"

namespace arbook {

struct BookScene {
    std::string name;  // the file name without ".scene.json"
    std::string path;  // relative to the book
};

struct AddressableEntry {
    std::string address;
    std::string path;  // relative to the book
    std::vector<std::string> labels;
};

class Book {
public:
    // Reads project.json; throws ContentError naming the file and JSON path.
    static std::shared_ptr<Book> Open(const std::string& folder);

    const std::string& root() const { return root_; }
    const std::string& name() const { return name_; }
    const std::vector<BookScene>& scenes() const { return scenes_; }
    int startScene() const { return startScene_; }
    const std::array<std::string, Layers::Count>& layers() const { return layers_; }
    const nlohmann::json& settings() const { return settings_; }
    std::string packagedPath() const { return root_ + "/packaged"; }

    // Build index of a scene given by name or by path, or -1.
    int SceneIndex(const std::string& nameOrPath) const;
    std::string FullPath(const std::string& relative) const;

    // addressables.json (address → path or {"path", "labels"}); empty when the book has none.
    // Throws ContentError when the file is malformed.
    std::map<std::string, AddressableEntry> ReadAddressables() const;

    // Every file of a kind in the book, relative paths, sorted: "scenes", ".scene.json".
    std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension) const;

private:
    std::string root_;
    std::string name_;
    std::vector<BookScene> scenes_;
    int startScene_ = 0;
    std::array<std::string, Layers::Count> layers_ = Layers::Defaults();
    nlohmann::json settings_ = nlohmann::json::object();
};

// Reads a JSON file; a missing file or a parse error throws ContentError naming `shownAs`.
nlohmann::json ReadJsonFile(const std::string& fullPath, const std::string& shownAs);
// Its two halves: the file's text, with room past its end for the fast parser to read it in place,
// and a text parsed as a file's is (the same errors).
std::string ReadJsonFileText(const std::string& fullPath, const std::string& shownAs);
nlohmann::json ParseJsonFileText(const std::string& text, const std::string& shownAs);

}  // namespace arbook
