#pragma once
// arbook targets eval: the tracker measured on an evaluation set (scripts/make_tracker_eval.sh),
// beside the textbook pipeline on the same views.

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>

namespace arbook::cli {

// Adds `eval` under the `targets` command; the returned runner gives the exit code when it was
// the subcommand given, nothing otherwise.
std::function<std::optional<int>()> AddTargetsEval(CLI::App& targets);

}  // namespace arbook::cli
