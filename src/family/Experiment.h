#pragma once
// One experiment's progress inside the "Experiments" text of an app-progress record.

#include <cstdint>
#include <string>
#include <vector>

namespace arbook {

struct Experiment {
    int32_t TotalExperiments = 0;                   // completion in whole percent
    std::vector<std::string> ExperimentViewedList;  // step names in the order first seen

    bool Holds(const std::string& step) const;
};

}  // namespace arbook
