#pragma once
// A placeholder the gallery's photos carry: it does nothing of its own.

#include "platform/core/Component.h"

namespace arbook {

class VRPolaroid : public Component {};

}  // namespace arbook
