/*
 * Builds HTML out of pieces that are encoded as they are made: text, numbers and URL path
 * segments. Fill() then joins finished pieces into a pattern without encoding them again, so each
 * value must go through the function that fits its place.
 */
#include "portal/Html.h"

#include <stdexcept>

namespace arbook::portal {

Html Html::Text(std::string_view text) {
    Html h;
    // The input size is only a lower bound, as each escape is longer than its character.
    h.markup_.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                h.markup_ += "&amp;";
                break;
            case '<':
                h.markup_ += "&lt;";
                break;
            case '>':
                h.markup_ += "&gt;";
                break;
            case '"':
                h.markup_ += "&quot;";
                break;
            case '\'':
                h.markup_ += "&#39;";
                break;
            default:
                h.markup_ += c;
        }
    }
    return h;
}

Html Html::Number(long long value) {
    Html h;
    h.markup_ = std::to_string(value);
    return h;
}

Html Html::PathSegment(std::string_view segment) {
    static const char kHex[] = "0123456789ABCDEF";
    Html h;
    // Unsigned, so bytes of 128 and above give a table index of 0 to 15 rather than a negative
    // one.
    for (unsigned char c : segment) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            h.markup_ += static_cast<char>(c);
        } else {
            h.markup_ += '%';
            // High half first: a slash, 0x2F, becomes %2F, so it cannot split the segment.
            h.markup_ += kHex[c >> 4];
            h.markup_ += kHex[c & 15];
        }
    }
    return h;
}

// Replaces each {} in turn; a differing number of arguments throws. Only the pattern is searched,
// so braces inside an argument stay as they are.
Html Html::Fill(const Html& pattern, std::initializer_list<Html> args) {
    Html out;
    const std::string& p = pattern.markup_;
    auto next = args.begin();
    size_t from = 0;
    for (size_t at = p.find("{}"); at != std::string::npos; at = p.find("{}", from)) {
        if (next == args.end()) throw std::logic_error("Html::Fill: more placeholders than arguments");
        out.markup_.append(p, from, at - from);
        out.markup_ += next->markup_;
        ++next;
        from = at + 2;
    }
    if (next != args.end()) throw std::logic_error("Html::Fill: more arguments than placeholders");
    // The rest after the last placeholder, or the whole pattern if it has none.
    out.markup_.append(p, from, std::string::npos);
    return out;
}

}  // namespace arbook::portal
