#pragma once
// arbook targets capture: what a coloring page's model will be painted with, from camera images.

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>

namespace arbook::cli {

// Adds `capture` under the `targets` command; the returned runner gives the exit code when it was
// the subcommand given, nothing otherwise.
std::function<std::optional<int>()> AddTargetsCapture(CLI::App& targets);

}  // namespace arbook::cli
