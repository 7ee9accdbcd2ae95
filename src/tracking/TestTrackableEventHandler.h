#pragma once
// A page trackable for scenes under test: like its base, but it leaves its mesh visible (its start
// hook replaces the base's) and does nothing each frame.

#include "tracking/ExtendedTrackableEventHandler.h"

namespace arbook {

class TestTrackableEventHandler : public ExtendedTrackableEventHandler {
public:
    void Start() override {}
    void Update() override {}
};

}  // namespace arbook
