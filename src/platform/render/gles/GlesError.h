#pragma once

#include <stdexcept>

namespace arbook {

// No OpenGL ES 3 context could be made, or the driver refused a resource. The message says
// which and why; `arbook play --no-render` runs without a GPU.
class GlesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace arbook
