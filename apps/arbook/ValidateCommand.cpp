// arbook validate BOOK: loads every scene, template and asset of a book and prints each problem.

#include <cstdio>
#include <memory>
#include <string>

#include "Commands.h"
#include "platform/content/BookValidator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace arbook::cli {

namespace {

int RunValidate(const std::string& bookPath) {
    // Logging to stderr stays off until the inner block has destroyed the engine, so teardown
    // messages are silenced too. The report is declared outside that block because it is read
    // after the engine is gone.
    Log::SetStderr(false);
    ValidationReport report;
    {
        Engine engine;
        report = BookValidator::Validate(bookPath);
    }
    Log::SetStderr(true);
    for (auto& p : report.problems) std::printf("%s\n", p.c_str());
    for (auto& w : report.warnings) std::printf("warning: %s\n", w.c_str());
    // The temporary strings behind the c_str() calls live until the whole printf expression ends,
    // so the pointers stay valid.
    std::printf("validate: %s: %d scene(s), %d template(s), %d asset(s) checked%s: %zu problem(s)%s\n",
                bookPath.c_str(), report.scenes, report.templates, report.assets,
                report.unchecked
                    ? (", " + std::to_string(report.unchecked) + " file(s) of kinds without a loader").c_str()
                    : "",
                report.problems.size(),
                report.warnings.empty() ? "" : (", " + std::to_string(report.warnings.size()) + " warning(s)").c_str());
    // Only problems decide the exit code: a book with 0 problems and 3 warnings still returns
    // kExitOk.
    return report.problems.empty() ? kExitOk : kExitBadInput;
}

const CommandRegistrar registrar("validate", [](CLI::App& app) -> std::function<int()> {
    app.description("Check every scene, template and asset of a book; exit 1 when there is a problem");
    // Setup returns before the command line is parsed, so the option and the runner share this
    // string, and the runner's copy of the pointer keeps it alive.
    auto book = std::make_shared<std::string>();
    app.add_option("book", *book, "Book folder (with project.json)")->required();
    return [book] { return RunValidate(*book); };
});

}  // namespace

}  // namespace arbook::cli
