/*
 * Converts a list of per-frame page names and poses to a JSON file and back. Read checks the shape
 * of what it uses before taking a value and throws at the first problem, so a caller gets the
 * whole list or nothing. Write produces the same layout by way of a temporary file. A frame is
 * identified by its place in the array: the "frame" number is written out, but Read does not look
 * at it.
 */
#include "platform/tracker/camera/GroundTruthFile.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/InputFile.h"

namespace arbook {

std::vector<GroundTruthFile::Frame> GroundTruthFile::Read(const std::string& path) {
    std::string text;
    if (std::string e = ReadInputFile(path, kMaxContentFileBytes, text); !e.empty())
        throw std::runtime_error(path + ": " + (e == "no such file" ? "cannot be read" : e));
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        throw std::runtime_error(path + ": $: not valid JSON");
    }
    if (!doc.is_object() || !doc.contains("frames") || !doc["frames"].is_array())
        throw std::runtime_error(path + ": frames: expected an array");
    std::vector<Frame> frames;
    for (size_t i = 0; i < doc["frames"].size(); ++i) {
        const auto& f = doc["frames"][i];
        std::string where = path + ": frames[" + std::to_string(i) + "]";
        // Made anew for each entry, so a null page leaves the name unset and the pose at identity.
        Frame frame;
        if (!f.is_object() || !f.contains("page")) throw std::runtime_error(where + ".page: missing");
        if (f["page"].is_string()) {
            frame.page = f["page"].get<std::string>();
            // A missing pose turns into a JSON null here and then fails the array test below, the
            // same as a pose of the wrong type.
            const auto& p = f.value("pose", nlohmann::json());
            if (!p.is_array() || p.size() != 16) throw std::runtime_error(where + ".pose: expected 16 numbers");
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) {
                    if (!p[c * 4 + r].is_number()) throw std::runtime_error(where + ".pose: expected 16 numbers");
                    // Column by column, as glm indexes a matrix: element 13 is c = 3, r = 1, the y
                    // translation.
                    frame.pose[c][r] = p[c * 4 + r].get<float>();
                }
        } else if (!f["page"].is_null()) {
            throw std::runtime_error(where + ".page: expected a page name or null");
        }
        frames.push_back(frame);
    }
    return frames;
}

void GroundTruthFile::Write(const std::string& path, const std::vector<Frame>& frames) {
    nlohmann::json list = nlohmann::json::array();
    for (size_t i = 0; i < frames.size(); ++i) {
        nlohmann::json f{{"frame", i}};
        if (frames[i].page) {
            f["page"] = *frames[i].page;
            nlohmann::json pose = nlohmann::json::array();
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) pose.push_back(frames[i].pose[c][r]);
            f["pose"] = pose;
        } else {
            f["page"] = nullptr;
        }
        list.push_back(f);
    }
    // The text goes to a second file first, so an existing file at path stays as it was until the
    // rename puts the new one in its place.
    std::string tmp = path + ".tmp";
    {
        // The inner block destroys the stream, and so closes the file, before it is renamed.
        std::ofstream out(tmp, std::ios::trunc);
        out << nlohmann::json{{"frames", list}}.dump(1) << "\n";
        if (!out) throw std::runtime_error(path + ": cannot be written");
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace arbook
