/*
 * Checks that outside text stays inert in the portal's HTML: it is escaped as text,
 * percent-encoded as a path segment, and put into a template that takes exactly as many arguments
 * as it has places.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "portal/Html.h"

namespace arbook::portal {
namespace {

TEST(Html, TextAndPathSegmentsCannotBecomeMarkup) {
    struct Case {
        std::string in;
        std::string text;
        std::string segment;
    };
    // The slashes of "../../etc" become %2F, so the value stays a single segment. The letter ë is
    // two bytes in UTF-8, hence %C3%AB.
    const std::vector<Case> cases = {
        {"Ann", "Ann", "Ann"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
         "%3Cscript%3Ealert%281%29%3C%2Fscript%3E"},
        {"\" onmouseover=\"x", "&quot; onmouseover=&quot;x", "%22%20onmouseover%3D%22x"},
        {"it's Tom & Jerry", "it&#39;s Tom &amp; Jerry", "it%27s%20Tom%20%26%20Jerry"},
        {"../../etc", "../../etc", "..%2F..%2Fetc"},
        {"Zoë", "Zoë", "Zo%C3%AB"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(Html::Text(c.in).str(), c.text) << c.in;
        EXPECT_EQ(Html::PathSegment(c.in).str(), c.segment) << c.in;
    }
}

TEST(Html, FillPutsEachArgumentInItsPlaceAndRefusesAMismatch) {
    Html page = Html::Fill("<p title=\"{}\">{} has {} steps</p>",
                           {Html::Text("a\"b"), Html::Text("<Ann>"), Html::Number(3)});
    EXPECT_EQ(page.str(), "<p title=\"a&quot;b\">&lt;Ann&gt; has 3 steps</p>");
    // An argument that itself holds "{}" is not filled again.
    EXPECT_EQ(Html::Fill("<b>{}</b>{}", {Html::Text("{}"), "<i>x</i>"}).str(), "<b>{}</b><i>x</i>");
    // Too few and too many arguments both throw, so a miscounted template cannot yield a page.
    EXPECT_THROW(Html::Fill("{} {}", {Html::Number(1)}), std::logic_error);
    EXPECT_THROW(Html::Fill("{}", {Html::Number(1), Html::Number(2)}), std::logic_error);
}

}  // namespace
}  // namespace arbook::portal
