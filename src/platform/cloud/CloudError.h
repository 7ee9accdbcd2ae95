#pragma once
// Thrown inside the cloud backends (never across a component): bad input from a store or a
// response, named by file, document or field. Asynchronous operations turn it into a failed Future.

#include <stdexcept>
#include <string>

namespace arbook {

class CloudError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace arbook
