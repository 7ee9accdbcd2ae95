/*
 * Turns a JSON replay script into a sorted list of frame ranges and answers which range covers a
 * frame. Load reads the file and hands its text to Parse, which takes the entries through a
 * ScriptReader, sorts them by first frame and rejects overlaps. Find's binary search depends on
 * that order and on the ranges being disjoint. The first problem found ends parsing with an
 * exception that names its place in the document.
 */
#include "platform/tracker/replay/ReplayScript.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/core/InputFile.h"

namespace arbook {

namespace {

using json = nlohmann::json;

// Checks and converts the pieces of one script. Callers pass the JSON path of the value along with
// it, extended at each level, so a message can point at frames[2].tracked[0].id.
class ScriptReader {
public:
    explicit ScriptReader(std::string file) : file_(std::move(file)) {}

    // Never returns, so the checks below can use it as a guard and go on as if the value were
    // good.
    [[noreturn]] void Fail(const std::string& path, const std::string& why) const {
        throw std::runtime_error(file_ + ": " + path + ": " + why);
    }

    // A number written as 30.0 is refused as well, because the JSON library stores it as a
    // floating-point value.
    long FrameNumber(const json& v, const std::string& path) const {
        if (!v.is_number_integer() || v.get<long>() < 0) Fail(path, "expected a frame number (an integer >= 0)");
        return v.get<long>();
    }

    void Range(const json& e, const std::string& path, long& first, long& last) const {
        bool hasOne = e.contains("frame"), hasRange = e.contains("frames");
        // Equal flags mean that both keys are present or both are missing.
        if (hasOne == hasRange) Fail(path, "needs exactly one of \"frame\" or \"frames\"");
        if (hasOne) {
            first = last = FrameNumber(e["frame"], path + ".frame");
            return;
        }
        const json& r = e["frames"];
        std::string rp = path + ".frames";
        if (r.is_array()) {
            if (r.size() != 2) Fail(rp, "expected [first, last]");
            first = FrameNumber(r[0], rp + "[0]");
            last = FrameNumber(r[1], rp + "[1]");
        } else if (r.is_string()) {
            const std::string s = r.get<std::string>();
            // "0-29" splits into "0" and "29". With no dash, substr takes the whole string, so
            // "30" covers just frame 30. A leading dash leaves an empty head, on which stol
            // throws.
            auto dash = s.find('-');
            try {
                size_t used = 0;
                first = std::stol(s.substr(0, dash), &used);
                // stol stops quietly at the first character that is not part of a number, so
                // without this comparison "3x" would pass as 3.
                if (used != s.substr(0, dash).size()) throw std::invalid_argument(s);
                last = first;
                if (dash != std::string::npos) {
                    std::string tail = s.substr(dash + 1);
                    last = std::stol(tail, &used);
                    if (used != tail.size()) throw std::invalid_argument(s);
                }
            } catch (const std::logic_error&) {
                Fail(rp, "expected \"first-last\", got \"" + s + "\"");
            }
            if (first < 0) Fail(rp, "frame numbers must be >= 0");
        } else {
            Fail(rp, "expected \"first-last\" or [first, last]");
        }
        // This also catches a negative end in the string form: "5--3" gives 5 and -3.
        if (last < first) Fail(rp, "last frame comes before the first");
    }

    Vec3 Triple(const json& v, const std::string& path) const {
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), [](auto& x) { return x.is_number(); }))
            Fail(path, "expected an array of 3 numbers");
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }

    ReplayScript::Target ReadTarget(const json& t, const std::string& path) const {
        if (!t.is_object()) Fail(path, "expected an object");
        // A misspelt key would otherwise go unnoticed and leave the field at its default.
        for (auto it = t.begin(); it != t.end(); ++it)
            if (it.key() != "name" && it.key() != "id" && it.key() != "position" && it.key() != "rotation")
                Fail(path + "." + it.key(), "unknown field");
        ReplayScript::Target target;
        // contains has to come first: reading a missing key with [] from a const JSON object is
        // undefined behaviour.
        if (!t.contains("name") || !t["name"].is_string() || t["name"].get<std::string>().empty())
            Fail(path + ".name", "expected a non-empty target name");
        target.name = t["name"].get<std::string>();
        // The id falls back to the name when the script gives none.
        target.id = target.name;
        if (t.contains("id")) {
            if (!t["id"].is_string()) Fail(path + ".id", "expected a string");
            target.id = t["id"].get<std::string>();
        }
        if (t.contains("position")) target.position = Triple(t["position"], path + ".position");
        if (t.contains("rotation")) target.rotation = Quat::Euler(Triple(t["rotation"], path + ".rotation"));
        return target;
    }

    ReplayScript::Entry ReadEntry(const json& e, const std::string& path) const {
        if (!e.is_object()) Fail(path, "expected an object");
        for (auto it = e.begin(); it != e.end(); ++it)
            if (it.key() != "frame" && it.key() != "frames" && it.key() != "noState" && it.key() != "tracked")
                Fail(path + "." + it.key(), "unknown field");
        ReplayScript::Entry entry;
        Range(e, path, entry.first, entry.last);
        bool hasNoState = e.contains("noState"), hasTracked = e.contains("tracked");
        // An entry either withholds the state or lists targets; as above, equal flags mean both or
        // neither.
        if (hasNoState == hasTracked) Fail(path, "needs exactly one of \"noState\" or \"tracked\"");
        if (hasNoState) {
            // A false value is refused, since a frame that has a state but no targets is written
            // as an empty tracked list.
            if (!e["noState"].is_boolean() || !e["noState"].get<bool>()) Fail(path + ".noState", "expected true");
            entry.noState = true;
        } else {
            const json& list = e["tracked"];
            if (!list.is_array()) Fail(path + ".tracked", "expected an array of targets");
            for (size_t i = 0; i < list.size(); ++i)
                entry.tracked.push_back(ReadTarget(list[i], path + ".tracked[" + std::to_string(i) + "]"));
        }
        return entry;
    }

private:
    std::string file_;
};

}  // namespace

ReplayScript ReplayScript::Load(const std::string& path) {
    std::string text;
    // An empty string from ReadInputFile is taken as success; other text is the reason for the
    // failure.
    if (std::string e = ReadInputFile(path, kMaxContentFileBytes, text); !e.empty())
        throw std::runtime_error(path + ": " + (e == "no such file" ? "cannot be read" : e));
    return Parse(text, path);
}

ReplayScript ReplayScript::Parse(const std::string& text, const std::string& fileName) {
    ScriptReader reader(fileName);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {  // parse_error, and out_of_range for "1e400"
        reader.Fail("$", std::string("not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object()) reader.Fail("$", "expected an object with \"frames\"");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "frames") reader.Fail(it.key(), "unknown field");
    if (!doc.contains("frames") || !doc["frames"].is_array()) reader.Fail("frames", "expected an array of entries");
    ReplayScript script;
    std::vector<std::pair<Entry, std::string>> read;
    const json& frames = doc["frames"];
    for (size_t i = 0; i < frames.size(); ++i) {
        std::string path = "frames[" + std::to_string(i) + "]";
        // The path is stored beside the entry because sorting moves entries away from their index
        // in the file, and the overlap message must still name that index.
        read.emplace_back(reader.ReadEntry(frames[i], path), path);
    }
    // Stable, so of two entries that start on the same frame the one later in the file is
    // reported.
    std::stable_sort(read.begin(), read.end(), [](auto& a, auto& b) { return a.first.first < b.first.first; });
    // Comparing neighbours is enough, because the entries are sorted and none ends before it
    // starts. Ranges are inclusive: 0-29 followed by 29-40 fails, as 29 <= 29.
    for (size_t i = 1; i < read.size(); ++i)
        if (read[i].first.first <= read[i - 1].first.last)
            reader.Fail(read[i].second, "overlaps the frames of " + read[i - 1].second);
    for (auto& [entry, path] : read) script.entries_.push_back(std::move(entry));
    return script;
}

const ReplayScript::Entry* ReplayScript::Find(long frame) const {
    // Finds the first entry that starts after the frame; the one before it is the only candidate.
    // With 0-29 and 31-90, frame 30 steps back to 0-29 and gives null because 30 is past 29, while
    // frame 31 steps back from the end to 31-90.
    auto it = std::upper_bound(entries_.begin(), entries_.end(), frame,
                               [](long f, const Entry& e) { return f < e.first; });
    if (it == entries_.begin()) return nullptr;
    --it;
    return frame <= it->last ? &*it : nullptr;
}

}  // namespace arbook
