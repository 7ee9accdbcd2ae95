/*
 * Builds CLI11 validators from lambdas that return an empty string to accept a value and the error
 * text to refuse it; neither changes the value it checks.
 */
#include "OptionChecks.h"

#include <cmath>
#include <cstdlib>

namespace arbook::cli {

CLI::Validator AboveZero() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(value.c_str(), &end);
            // `end` must reach the terminator, so "10x" is refused. "nan" parses and is not `<=
            // 0`, so isfinite has to catch it.
            if (value.empty() || *end != '\0' || !std::isfinite(v) || v <= 0)
                return "expected a number above 0, got '" + value + "'";
            return {};
        },
        "ABOVE 0");
}

CLI::Validator OneOf(std::vector<std::string> words, std::vector<std::string> prefixes, std::string shown) {
    return CLI::Validator(
        [words = std::move(words), prefixes = std::move(prefixes), shown](std::string& value) -> std::string {
            for (auto& w : words)
                if (value == w) return {};
            for (auto& p : prefixes)
                if (value.size() > p.size() && value.compare(0, p.size(), p) == 0) return {};
            return "unknown value '" + value + "' (expected " + shown + ")";
        },
        "");
}

}  // namespace arbook::cli
