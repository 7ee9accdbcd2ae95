#pragma once
// Runs the built arbook program with arguments and collects its exit code and output.

#include <string>

namespace arbook::testing {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

RunResult RunArbook(const std::string& arguments);

}  // namespace arbook::testing
