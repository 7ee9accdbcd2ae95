#pragma once
// A placeholder the starburst scenes carry: it does nothing of its own.

#include "platform/core/Component.h"

namespace arbook {

class StarburstController : public Component {};

}  // namespace arbook
