#pragma once
// This app's progress for one child, as the "Experiments" text of its "AppExpProgress" record.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "family/Experiment.h"

namespace arbook {

struct ExperimentProgressData {
    nlohmann::ordered_map<std::string, Experiment> Experiments;  // in the order first recorded
    int32_t TotalProgress = 0;                                   // the app's completion in whole percent
    int32_t CurrentTotalCount = 0;                               // steps recorded over all experiments

    // {"Experiments":{...},"TotalProgress":n,"CurrentTotalCount":n}, without indentation.
    std::string ToJson() const;
    // None, with the problem in `error`, when `text` is not such a record; absent properties keep
    // their defaults.
    static std::optional<ExperimentProgressData> FromJson(const std::string& text, std::string& error);
};

}  // namespace arbook
