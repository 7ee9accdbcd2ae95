#pragma once
// One app's progress drawn on the server as an SVG bar chart: the app's overall percentage, then
// each experiment's, in the order the app recorded them.

#include "family/FamilyRecords.h"
#include "portal/Html.h"

namespace arbook::portal {

class ProgressChart {
public:
    static constexpr int kRowHeight = 48;  // pixels: a line of text and a bar
    static constexpr int kBarHeight = 12;
    static constexpr size_t kLabelCharacters =
        32;  // longer names are cut with an ellipsis (full in the tooltip)

    // The overall percentage the page shows for the app: the overall record's, else the app record's.
    static int Overall(const AppRecord& app);
    // Empty when the app has no experiment recorded.
    static Html Svg(const AppRecord& app);
};

}  // namespace arbook::portal
