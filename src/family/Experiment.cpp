/*
 * Tells, by an exact linear search, whether a step name was already recorded.
 */
#include "family/Experiment.h"

#include <algorithm>

namespace arbook {

bool Experiment::Holds(const std::string& step) const {
    return std::find(ExperimentViewedList.begin(), ExperimentViewedList.end(), step) !=
           ExperimentViewedList.end();
}

}  // namespace arbook
