#pragma once
// Markup that is safe by construction: an Html value is made only from string literals (the
// pages' own markup) or from text that is escaped on the way in, so a child's name, an e-mail or
// anything read from the cloud can never become markup.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace arbook::portal {

class Html {
public:
    Html() = default;
    // The pages' own markup, written in the source.
    template <size_t N>
    Html(const char (&literal)[N]) : markup_(literal, N - 1) {}  // NOLINT: implicit on purpose

    // Text for an element's content or a quoted attribute value: & < > " ' escaped.
    static Html Text(std::string_view text);
    // A number, for percentages and counts.
    static Html Number(long long value);
    // One segment of a URL path: percent-encoded (and so also safe in an attribute).
    static Html PathSegment(std::string_view segment);

    // Each "{}" of `pattern` replaced by the next argument; a count that does not match is a
    // mistake of the page's code and throws std::logic_error.
    static Html Fill(const Html& pattern, std::initializer_list<Html> args);

    Html& operator+=(const Html& more) {
        markup_ += more.markup_;
        return *this;
    }
    friend Html operator+(Html a, const Html& b) { return a += b; }

    const std::string& str() const { return markup_; }
    bool empty() const { return markup_.empty(); }

private:
    std::string markup_;
};

}  // namespace arbook::portal
