#pragma once
// How well a page will be recognised and tracked, rated from 0 to 5 stars as AR toolkits rate
// their image targets: from how many distinct features it has, how they spread over the page, how
// much of it repeats itself, and its contrast. A low rating comes with the reason that weighs most.

#include <string>

#include "platform/tracker/TrackerDataSet.h"

namespace arbook {

class PageRating {
public:
    int stars = 0;        // 0..5
    std::string reason;   // why the rating is low; empty at 4 and 5 stars
    int features = 0;     // distinct strong features on the page
    double spread = 0;    // share of the page's grid cells that hold features (0..1)
    double repeated = 0;  // share of features with a look-alike elsewhere on the page (0..1)
    double contrast = 0;  // standard deviation of the page's grey levels

    static PageRating Of(const TrackerDataSet::Target& target);
};

}  // namespace arbook
