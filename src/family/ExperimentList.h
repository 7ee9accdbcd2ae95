#pragma once
// The experiment totals table: how many steps each experiment of this app has, and all of them.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace arbook {

struct ExperimentList {
    nlohmann::ordered_map<std::string, int32_t> ExperimentTotals;
    int32_t TotalExperiments = 0;

    // {"ExperimentTotals":{...},"TotalExperiments":n}, without indentation.
    std::string ToJson() const;
    static std::optional<ExperimentList> FromJson(const std::string& text, std::string& error);
};

}  // namespace arbook
