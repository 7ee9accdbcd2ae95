#pragma once
// Checks for option values, so every command words a bad value the same way and exits with the
// usage code: "--frames: expected a number above 0, got '0'", "--tracker: unknown value 'x'
// (expected replay, replay:FILE or opencv)".

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace arbook::cli {

// A number above zero (frames, seconds, a step).
CLI::Validator AboveZero();

// One of `words`, or a value that starts with one of `prefixes` and has more after it
// ("replay:" takes "replay:script.json"). `shown` lists the choices as the message gives them.
CLI::Validator OneOf(std::vector<std::string> words, std::vector<std::string> prefixes, std::string shown);

}  // namespace arbook::cli
