#pragma once

#include <stdexcept>
#include <string>

namespace arbook {

// A recording that cannot be started or written: the message names the output and the cause.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace arbook
