#pragma once
// The progress hook of an item: records a named step of an experiment for the chosen child, now
// or, for a step that ends in a later scene, through the assist's floating recorder. Items of
// earlier modules reach it by its registered name and operations.

#include <string>

#include "platform/core/Component.h"

namespace arbook {

class RecordProgress : public Component {
public:
    std::string appName;  // carried to the floating recorder; records use the sign-in screen's
    std::string expName;
    std::string stepNum;

    void RegisterStepCompletion();
    void SetFloaterProgress();
};

}  // namespace arbook
