#pragma once
// Marks the scene object of a lab page; it has no behaviour of its own.

#include "platform/core/Component.h"

namespace arbook {

class LabExperience : public Component {};

}  // namespace arbook
