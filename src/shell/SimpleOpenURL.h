#pragma once

#include <string>

#include "platform/core/Component.h"

namespace arbook {

// Opens a web page in the system's browser, for a control.
class SimpleOpenURL : public Component {
public:
    void OpenURL(const std::string& url);
};

}  // namespace arbook
