/*
 * Turns one child's progress record into compact JSON text and back. Writing builds ordered JSON
 * objects, so the experiments and the three properties come out in the order they were put in.
 * Reading checks the shape at each level and fills a local record, which is handed over only once
 * the whole text has passed. The first problem ends the read with a message in `error`, so a
 * caller sees either a complete record or none.
 */
#include "family/ExperimentProgressData.h"

#include "family/Int32Text.h"

namespace arbook {

using Json = nlohmann::ordered_json;

std::string ExperimentProgressData::ToJson() const {
    Json experiments = Json::object();
    for (const auto& [name, e] : Experiments)
        experiments[name] =
            Json{{"TotalExperiments", e.TotalExperiments}, {"ExperimentViewedList", e.ExperimentViewedList}};
    Json j = Json::object();
    j["Experiments"] = std::move(experiments);
    j["TotalProgress"] = TotalProgress;
    j["CurrentTotalCount"] = CurrentTotalCount;
    return j.dump();
}

std::optional<ExperimentProgressData> ExperimentProgressData::FromJson(const std::string& text,
                                                                       std::string& error) {
    // With exceptions turned off by the last argument, malformed text comes back as a discarded
    // value instead of a throw, so this test must precede any other use of `j`.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    ExperimentProgressData out;
    // An absent key counts as success and leaves `into` at its default; only a value that is
    // present but unusable fails. For example 2.0 and "5" are both refused, since JsonInt32 takes
    // neither floating-point numbers nor strings.
    auto readInt = [&](const Json& owner, const char* key, int32_t& into, const std::string& where) {
        auto it = owner.find(key);
        if (it == owner.end()) return true;
        auto v = JsonInt32(*it);
        if (!v) {
            error = where + "\"" + key + "\" is not a whole number";
            return false;
        }
        into = *v;
        return true;
    };
    if (auto it = j.find("Experiments"); it != j.end()) {
        if (!it->is_object()) {
            error = "\"Experiments\" is not an object";
            return std::nullopt;
        }
        for (const auto& [name, e] : it->items()) {
            const std::string where = "experiment \"" + name + "\": ";
            if (!e.is_object()) {
                error = where + "not an object";
                return std::nullopt;
            }
            Experiment exp;
            if (!readInt(e, "TotalExperiments", exp.TotalExperiments, where)) return std::nullopt;
            if (auto list = e.find("ExperimentViewedList"); list != e.end()) {
                if (!list->is_array()) {
                    error = where + "\"ExperimentViewedList\" is not an array";
                    return std::nullopt;
                }
                for (const auto& step : *list) {
                    if (!step.is_string()) {
                        error = where + "\"ExperimentViewedList\" holds a value that is not a string";
                        return std::nullopt;
                    }
                    exp.ExperimentViewedList.push_back(step.get<std::string>());
                }
            }
            out.Experiments[name] = std::move(exp);
        }
    }
    // The || stops at the first failure, so `error` names TotalProgress when both numbers are bad.
    if (!readInt(j, "TotalProgress", out.TotalProgress, "") ||
        !readInt(j, "CurrentTotalCount", out.CurrentTotalCount, ""))
        return std::nullopt;
    return out;
}

}  // namespace arbook
