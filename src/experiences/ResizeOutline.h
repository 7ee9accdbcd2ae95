#pragma once
// Marks a scene object as an outline that content resizes; it has no behaviour of its own.

#include "platform/core/Component.h"

namespace arbook {

class ResizeOutline : public Component {};

}  // namespace arbook
