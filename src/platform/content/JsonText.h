#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace arbook {

// Content files are parsed with simdjson and then turned into the nlohmann::json the readers
// use; that is about twice as fast as nlohmann's own parser on large scenes. The value made is the
// one nlohmann::json::parse makes, kinds of numbers included.

// Extra bytes the fast parser reads past the end of a text; a buffer with this much spare
// capacity is parsed without being copied first.
extern const size_t kJsonPadding;

// The text parsed on the fast path into `out`. False, with `out` untouched, when the fast parser
// rejects the text or when the text holds anything whose value the fast path might make
// differently: the caller then parses it with nlohmann::json::parse, which also gives the error.
bool TryParseJsonFast(const char* data, size_t size, size_t capacity, nlohmann::json& out);

// Content nests far less deeply; past this the readers (and the recursion in them) stop.
inline constexpr int kMaxJsonDepth = 1024;

// "nesting deeper than 1024 levels" when arrays and objects in the text nest past kMaxJsonDepth,
// else empty. A single pass over the text, strings skipped.
std::string JsonNestingProblem(const char* data, size_t size);

// The text as nlohmann::json::parse gives it, throwing its exception (parse_error, or out_of_range for
// "1e400") for bad JSON.
nlohmann::json ParseJsonText(const std::string& text);

}  // namespace arbook
