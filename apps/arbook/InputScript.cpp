/*
 * Turns a JSON script of simulated input into a map from frame number to the touches, gyro
 * attitude, UI actions and app state changes due in that frame. ParseInputScript checks and walks
 * the frame objects in array order, handing text entry, presses, taps, permissions and waits to
 * ReadUiInput. Malformed entries are reported by throwing ContentError with the file and a JSON
 * path such as $.frames[2].touches[0], so no partly read script is returned. Touch movement is
 * worked out from each finger's previous position, so the array order matters even though the
 * resulting map is sorted by frame number.
 */
#include "InputScript.h"

#include <algorithm>
#include <cstdlib>

#include "platform/content/Book.h"
#include "platform/content/ContentError.h"

namespace arbook::cli {

using nlohmann::json;

namespace {

// Names are matched exactly, including case, so "began" is refused.
TouchPhase ParsePhase(const std::string& p, const std::string& file, const std::string& at) {
    static const std::map<std::string, TouchPhase> phases = {{"Began", TouchPhase::Began},
                                                             {"Moved", TouchPhase::Moved},
                                                             {"Stationary", TouchPhase::Stationary},
                                                             {"Ended", TouchPhase::Ended},
                                                             {"Canceled", TouchPhase::Canceled}};
    auto it = phases.find(p);
    if (it == phases.end())
        throw ContentError(file, at,
                           "unknown touch phase '" + p + "' (Began, Moved, Stationary, Ended, Canceled)");
    return it->second;
}

// Accepts exactly two numbers, whole or fractional. The size is tested before the elements are
// read, so a short array is reported rather than read past its end.
Vec2 ReadVec2(const json& j, const std::string& file, const std::string& at) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
        throw ContentError(file, at, "expected [x, y]");
    return {j[0].get<float>(), j[1].get<float>()};
}

// "type": [{"field": "Login/Email", "text": "..."} or {"field": ..., "env": "VARIABLE"}] (a text kept
// out of the script, such as a password, comes from the environment), "press": ["Login/Button"],
// "wait": seconds.
void ReadUiInput(const json& f, FrameInput& in, const std::string& file, const std::string& at) {
    if (f.contains("type")) {
        if (!f["type"].is_array()) throw ContentError(file, at + ".type", "expected an array");
        for (size_t i = 0; i < f["type"].size(); ++i) {
            const json& t = f["type"][i];
            std::string tat = at + ".type[" + std::to_string(i) + "]";
            if (!t.is_object() || !t.contains("field") || !t["field"].is_string() ||
                !((t.contains("text") && t["text"].is_string()) ||
                  (t.contains("env") && t["env"].is_string())))
                throw ContentError(
                    file, tat,
                    "expected {\"field\": PATH, \"text\": TEXT} or {\"field\": PATH, \"env\": VARIABLE}");
            std::string text;
            // When an entry gives both keys, "env" wins over "text".
            if (t.contains("env")) {
                const char* v = std::getenv(t["env"].get<std::string>().c_str());
                // Only an unset variable is an error. One that is set but empty types an empty
                // text.
                if (!v)
                    throw ContentError(file, tat + ".env",
                                       "the environment has no " + t["env"].get<std::string>());
                text = v;
            } else {
                text = t["text"].get<std::string>();
            }
            in.typed.emplace_back(t["field"].get<std::string>(), std::move(text));
        }
    }
    if (f.contains("press")) {
        const json& p = f["press"];
        // all_of holds for an empty array, so "press": [] is valid and presses nothing.
        if (!p.is_array() || !std::all_of(p.begin(), p.end(), [](const json& v) { return v.is_string(); }))
            throw ContentError(file, at + ".press", "expected an array of object paths");
        for (auto& v : p) in.pressed.push_back(v.get<std::string>());
    }
    if (f.contains("permissions")) {
        // Only the type is checked here; the text is passed on as written.
        if (!f["permissions"].is_string())
            throw ContentError(file, at + ".permissions", "expected a text such as \"camera=grant\"");
        in.permissions = f["permissions"].get<std::string>();
    }
    if (f.contains("tap")) {
        const json& p = f["tap"];
        if (!p.is_array() || !std::all_of(p.begin(), p.end(), [](const json& v) { return v.is_string(); }))
            throw ContentError(file, at + ".tap", "expected an array of object paths");
        for (auto& v : p) in.tapped.push_back(v.get<std::string>());
    }
    if (f.contains("wait")) {
        // Both ends are allowed: 0 and 60 pass, while -1 and 60.5 are refused.
        if (!f["wait"].is_number() || f["wait"].get<double>() < 0 || f["wait"].get<double>() > 60)
            throw ContentError(file, at + ".wait", "expected seconds from 0 to 60");
        in.waitSeconds = f["wait"].get<double>();
    }
}

// {"frames": [{"frame": 1, "touches": [{"id": 0, "position": [x, y], "phase": "Began"}],
//              "gyro": [x, y, z] (Euler degrees) or [x, y, z, w], "focus": false, "pause": true}]}
}  // namespace

std::map<long, FrameInput> ReadInputScript(const std::string& path) {
    return ParseInputScript(ReadJsonFile(path, path), path);
}

std::map<long, FrameInput> ParseInputScript(const json& doc, const std::string& file) {
    // A script may hold only a head path (read by the VR options).
    const bool headOnly = doc.is_object() && doc.contains("head") && !doc.contains("frames");
    // A document with only "head" passes and yields an empty map. Once "frames" is present it must
    // be an array, whether or not "head" is there too.
    if (!headOnly && (!doc.is_object() || !doc.contains("frames") || !doc["frames"].is_array()))
        throw ContentError(file, "$", "expected {\"frames\": [...]}");
    std::map<long, FrameInput> out;
    // Kept outside the frame loop so that a finger's movement can be measured across frames,
    // including frames the script skips.
    std::map<int, Vec2> lastPosition;
    // A named array lets both arms of the conditional below be const lvalues, so frames refers to
    // the script's own array without copying it.
    const json noFrames = json::array();
    const json& frames = headOnly ? noFrames : doc["frames"];
    for (size_t i = 0; i < frames.size(); ++i) {
        const json& f = frames[i];
        std::string at = "$.frames[" + std::to_string(i) + "]";
        if (!f.is_object()) throw ContentError(file, at, "expected an object");
        // A misspelt key is refused, since it would otherwise be ignored and its input would
        // silently never happen.
        for (auto it = f.begin(); it != f.end(); ++it)
            if (it.key() != "frame" && it.key() != "touches" && it.key() != "gyro" && it.key() != "focus" &&
                it.key() != "pause" && it.key() != "type" && it.key() != "press" && it.key() != "wait" &&
                it.key() != "permissions" && it.key() != "tap")
                throw ContentError(
                    file, at + "." + it.key(),
                    "unknown key (frame, touches, gyro, focus, pause, type, press, wait, permissions, tap)");
        // Frames count from 1 and must be written as integers, so both 0 and 1.0 are refused.
        if (!f.contains("frame") || !f["frame"].is_number_integer() || f["frame"].get<long>() < 1)
            throw ContentError(file, at + ".frame", "expected a frame number from 1");
        // Two objects may name the same frame and are then merged: touches, typed texts, presses
        // and taps add up, while gyro, wait, permissions, focus and pause take the later value.
        FrameInput& in = out[f["frame"].get<long>()];
        if (f.contains("touches")) {
            if (!f["touches"].is_array()) throw ContentError(file, at + ".touches", "expected an array");
            for (size_t t = 0; t < f["touches"].size(); ++t) {
                const json& tj = f["touches"][t];
                std::string tat = at + ".touches[" + std::to_string(t) + "]";
                if (!tj.is_object() || !tj.contains("position"))
                    throw ContentError(file, tat, "expected {\"id\", \"position\", \"phase\"}");
                Touch touch;
                // The id defaults to 0 and the phase to Began, so a single tap needs only a
                // position.
                touch.fingerId = tj.value("id", 0);
                touch.position = ReadVec2(tj["position"], file, tat + ".position");
                touch.phase = ParsePhase(tj.value("phase", std::string("Began")), file, tat + ".phase");
                auto last = lastPosition.find(touch.fingerId);
                // A finger's first touch and every Began have no movement. Otherwise, a finger at
                // (10, 20) that is next at (15, 18) gets (5, -2). This must run before
                // lastPosition is updated, because last points at the entry that the update
                // overwrites.
                touch.deltaPosition = last == lastPosition.end() || touch.phase == TouchPhase::Began
                                          ? Vec2(0)
                                          : touch.position - last->second;
                // The entry also stays after Ended or Canceled, so a later Moved without a new
                // Began is measured from there.
                lastPosition[touch.fingerId] = touch.position;
                in.touches.push_back(touch);
            }
        }
        if (f.contains("gyro")) {
            const json& g = f["gyro"];
            bool numbers =
                g.is_array() && std::all_of(g.begin(), g.end(), [](const json& v) { return v.is_number(); });
            if (numbers && g.size() == 3) {
                in.gyro = Quat::Euler(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
            } else if (numbers && g.size() == 4) {
                // The script writes w last but the constructor takes it first, hence g[3] in
                // front: [0, 0, 0, 1] is no rotation. Normalizing lets a script give rounded
                // components or another length, so [0, 0, 0, 2] means the same.
                in.gyro = glm::normalize(
                    Quaternion(g[3].get<float>(), g[0].get<float>(), g[1].get<float>(), g[2].get<float>()));
            } else {
                throw ContentError(file, at + ".gyro",
                                   "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
            }
            // Reached only after a valid reading, and tells a scripted attitude apart from a frame
            // without one.
            in.hasGyro = true;
        }
        ReadUiInput(f, in, file, at);
        for (const char* key : {"focus", "pause"})
            if (f.contains(key)) {
                // Stored as 1 or 0. A key that is absent leaves its field untouched, so "focus":
                // false is not the same as leaving focus out.
                if (!f[key].is_boolean()) throw ContentError(file, at + "." + key, "expected a boolean");
                (std::string(key) == "focus" ? in.focus : in.pause) = f[key].get<bool>() ? 1 : 0;
            }
    }
    return out;
}

}  // namespace arbook::cli
