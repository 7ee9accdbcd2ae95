/*
 * Collects the subcommands that registrars add before main runs, then parses the command line and
 * runs the chosen one. Its result becomes the exit code, and a standard exception becomes
 * kExitBadInput.
 */
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "Commands.h"

namespace arbook::cli {

std::vector<RegisteredCommand>& Registry() {
    // Built on first use, so registrars in other files can add to it whatever order static
    // initialization takes.
    static std::vector<RegisteredCommand> commands;
    return commands;
}

CommandRegistrar::CommandRegistrar(std::string name, CommandSetup setup) {
    Registry().push_back({std::move(name), std::move(setup)});
}

}  // namespace arbook::cli

int main(int argc, char** argv) {
    using namespace arbook::cli;
    CLI::App app{"arbook: the AR/VR companion runtime for printed activity and coloring books"};
    app.require_subcommand(1);
    auto commands = Registry();
    // Registration order can vary with linking; sorting keeps the help listing stable.
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.name < b.name; });
    std::map<CLI::App*, std::function<int()>> runners;
    for (auto& c : commands) {
        auto* sub = app.add_subcommand(c.name);
        runners[sub] = c.setup(*sub);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help or the error; help gives 0, and every other code is folded into
        // kExitUsage.
        int rc = app.exit(e);
        return rc == 0 ? kExitOk : kExitUsage;
    }
    for (auto* sub : app.get_subcommands()) {
        auto it = runners.find(sub);
        if (it == runners.end()) continue;
        try {
            return it->second();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "arbook %s: %s\n", sub->get_name().c_str(), e.what());
            return kExitBadInput;
        }
    }
    return kExitUsage;
}
