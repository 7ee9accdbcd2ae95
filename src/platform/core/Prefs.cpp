/*
 * Keeps typed key-value preferences in memory and stores them as a JSON file. The first access of
 * any kind loads the file; setters and deletes then change only the map, and nothing reaches the
 * disk until Save. Each value carries its type, in the variant and in the file, and is read back
 * only as that type.
 */
#include "platform/core/Prefs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <variant>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace arbook {

namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    bool loaded = false;
    std::map<std::string, Value> values;
};

Store& TheStore() {
    static Store s;
    return s;
}

std::map<std::string, Value>& Values() {
    Store& s = TheStore();
    if (s.loaded) return s.values;
    // Set before the file is read, so a missing or unreadable file is tried once and not again at
    // every access.
    s.loaded = true;
    s.values.clear();
    std::string path = Prefs::FilePath();
    std::ifstream in(path);
    if (!in) return s.values;
    try {
        auto doc = nlohmann::json::parse(in);
        // A missing field or a wrong JSON type throws and lands in the handler below, which also
        // drops entries read so far. An entry with an unknown type name is just skipped.
        for (auto& [key, entry] : doc.at("values").items()) {
            const std::string& type = entry.at("type").get_ref<const std::string&>();
            if (type == "int")
                s.values[key] = entry.at("value").get<int>();
            else if (type == "float")
                s.values[key] = entry.at("value").get<float>();
            else if (type == "string")
                s.values[key] = entry.at("value").get<std::string>();
        }
    } catch (const std::exception& e) {
        // Keep the unreadable file aside rather than overwriting it on the next save.
        s.values.clear();
        // With an error code the rename cannot throw on a file system error; if it fails, loading
        // still ends with an empty store.
        std::error_code ec;
        std::filesystem::rename(path, path + ".corrupt", ec);
        Log::Error("Preferences file " + path + " is unreadable (" + e.what() + "); starting empty");
    }
    return s.values;
}

template <class T>
std::optional<T> Get(const std::string& key) {
    auto& v = Values();
    auto it = v.find(key);
    if (it == v.end()) return std::nullopt;
    // No conversion between types: a key stored by SetFloat looks absent to GetInt, which then
    // returns its default, although HasKey reports true.
    if (auto* p = std::get_if<T>(&it->second)) return *p;
    return std::nullopt;
}

}  // namespace

std::string Prefs::FilePath() {
    std::string dir = Application::persistentDataPath();
    return (dir.empty() ? std::string(".") : dir) + "/prefs.json";
}

void Prefs::SetInt(const std::string& key, int value) { Values()[key] = value; }
int Prefs::GetInt(const std::string& key, int def) { return Get<int>(key).value_or(def); }
void Prefs::SetFloat(const std::string& key, float value) { Values()[key] = value; }
float Prefs::GetFloat(const std::string& key, float def) { return Get<float>(key).value_or(def); }
void Prefs::SetString(const std::string& key, const std::string& value) { Values()[key] = value; }
std::string Prefs::GetString(const std::string& key, const std::string& def) {
    return Get<std::string>(key).value_or(def);
}
bool Prefs::HasKey(const std::string& key) { return Values().count(key) > 0; }
void Prefs::DeleteKey(const std::string& key) { Values().erase(key); }
void Prefs::DeleteAll() { Values().clear(); }

void Prefs::Reload() {
    // Changes not yet saved are lost, because the next Values() call clears the map before reading
    // the file.
    TheStore().loaded = false;
    Values();
}

bool Prefs::Save() {
    nlohmann::json values = nlohmann::json::object();
    // Going through Values() loads the file first if nothing has yet, so an early Save does not
    // replace stored preferences with an empty set.
    for (auto& [key, v] : Values()) {
        if (auto* i = std::get_if<int>(&v))
            values[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v))
            values[key] = {{"type", "float"}, {"value", *f}};
        else
            values[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    std::string text = nlohmann::json{{"version", 1}, {"values", values}}.dump(1);
    std::string path = FilePath();
    std::string tmp = path + ".tmp";
    std::error_code ec;
    // The error is not checked here: if the directory is still missing, open fails and that is
    // reported below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Write a sibling file, flush it to disk, then rename over the old one: readers see either
    // the old store or the new one, never a torn file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        size_t off = 0;
        while (ok && off < text.size()) {
            // write may accept only part of the text, so off marks where the next call resumes.
            ssize_t n = ::write(fd, text.data() + off, text.size() - off);
            if (n <= 0) ok = false;
            else off += static_cast<size_t>(n);
        }
        ok = ok && ::fsync(fd) == 0;
        // close stands first so that a failed write or flush cannot short-circuit past it and leak
        // the descriptor. Its own failure also counts, since it can report a late write error.
        ok = (::close(fd) == 0) && ok;
    }
    if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
    // On failure before the rename the old file is untouched, and the values stay in memory for
    // another Save.
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::Error("Could not save preferences to " + path);
    }
    return ok;
}

}  // namespace arbook
