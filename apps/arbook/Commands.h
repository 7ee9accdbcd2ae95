#pragma once
// Each command of the `arbook` program lives in its own *Command.cpp and registers itself here
// with a static CommandRegistrar, so commands are added without touching main.cpp.

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace arbook::cli {

// Exit codes of every command.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

// Adds the subcommand to `app`; the returned callback runs it after parsing and gives the exit code.
using CommandSetup = std::function<std::function<int()>(CLI::App& app)>;

struct CommandRegistrar {
    CommandRegistrar(std::string name, CommandSetup setup);
};

struct RegisteredCommand {
    std::string name;
    CommandSetup setup;
};
std::vector<RegisteredCommand>& Registry();

}  // namespace arbook::cli
