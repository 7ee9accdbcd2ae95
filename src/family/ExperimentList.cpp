/*
 * Converts experiment totals to JSON text and back. Reading is all or nothing: the first malformed
 * part sets the error text and returns no list, while a missing key simply keeps its default.
 */
#include "family/ExperimentList.h"

#include "family/Int32Text.h"

namespace arbook {

using Json = nlohmann::ordered_json;

// The ordered JSON type keeps insertion order, so "ExperimentTotals" is written before
// "TotalExperiments".
std::string ExperimentList::ToJson() const {
    Json totals = Json::object();
    for (const auto& [name, n] : ExperimentTotals) totals[name] = n;
    Json j = Json::object();
    j["ExperimentTotals"] = std::move(totals);
    j["TotalExperiments"] = TotalExperiments;
    return j.dump();
}

std::optional<ExperimentList> ExperimentList::FromJson(const std::string& text, std::string& error) {
    // Parses without exceptions; broken text and valid JSON that is not an object give the same
    // error.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ExperimentList out;
    if (auto it = j.find("ExperimentTotals"); it != j.end()) {
        if (!it->is_object()) {
            error = "\"ExperimentTotals\" is not an object";
            return std::nullopt;
        }
        for (const auto& [name, n] : it->items()) {
            // One bad entry rejects the whole text: {"a": 3, "b": "x"} fails and names "b", and
            // the 3 already read is discarded with the local result.
            auto v = JsonInt32(n);
            if (!v) {
                error = "\"ExperimentTotals\": \"" + name + "\" is not a whole number";
                return std::nullopt;
            }
            out.ExperimentTotals[name] = *v;
        }
    }
    if (auto it = j.find("TotalExperiments"); it != j.end()) {
        auto v = JsonInt32(*it);
        if (!v) {
            error = "\"TotalExperiments\" is not a whole number";
            return std::nullopt;
        }
        out.TotalExperiments = *v;
    }
    return out;
}

}  // namespace arbook
