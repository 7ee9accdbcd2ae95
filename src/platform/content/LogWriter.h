#pragma once
// Writes authored messages to the platform log, so content can report what it does (the demo
// book narrates its frames with it).

#include <string>

#include "platform/core/Component.h"

namespace arbook {

class LogWriter : public Component {
public:
    std::string prefix;  // put before every message

    void Info(const std::string& message);
    void Warning(const std::string& message);
    void Error(const std::string& message);
};

}  // namespace arbook
