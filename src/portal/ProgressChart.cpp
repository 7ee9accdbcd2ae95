#include "portal/ProgressChart.h"

#include <algorithm>
#include <vector>

namespace arbook::portal {

namespace {

// At most `n` characters of UTF-8 text, cut on a character boundary.
std::string Shorten(const std::string& s, size_t n) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= n) return s;
    return s.substr(0, starts[n - 1]) + "\u2026";
}

// A row: the name and the percentage above a bar. Bars are sized in percent of the chart's
// width and the text is not scaled, so the chart reads the same on a phone and a desktop.
Html Row(int index, const std::string& label, int percent, const char* barClass) {
    return Html::Fill(
        "<g transform=\"translate(0 {})\"><title>{}: {}%</title>"
        "<text class=\"label\" x=\"0\" y=\"17\">{}</text>"
        "<text class=\"value\" x=\"100%\" y=\"17\" text-anchor=\"end\">{}%</text>"
        "<rect class=\"track\" x=\"0\" y=\"25\" width=\"100%\" height=\"{}\" rx=\"6\"/>"
        "<rect class=\"{}\" x=\"0\" y=\"25\" width=\"{}%\" height=\"{}\" rx=\"6\"/></g>",
        {Html::Number(index * ProgressChart::kRowHeight), Html::Text(label), Html::Number(percent),
         Html::Text(Shorten(label, ProgressChart::kLabelCharacters)), Html::Number(percent),
         Html::Number(ProgressChart::kBarHeight), Html::Text(barClass),
         Html::Number(std::clamp(percent, 0, 100)), Html::Number(ProgressChart::kBarHeight)});
}

}  // namespace

int ProgressChart::Overall(const AppRecord& app) {
    if (app.overall) return *app.overall;
    return app.detail ? app.detail->TotalProgress : 0;
}

Html ProgressChart::Svg(const AppRecord& app) {
    if (!app.detail || app.detail->Experiments.empty()) return {};
    Html rows = Row(0, "All experiments", Overall(app), "bar overall");
    int i = 1;
    for (const auto& [name, e] : app.detail->Experiments) rows += Row(i++, name, e.TotalExperiments, "bar");
    return Html::Fill(
        "<svg class=\"chart\" width=\"100%\" height=\"{}\" role=\"img\" aria-label=\"{}\" "
        "xmlns=\"http://www.w3.org/2000/svg\">{}</svg>",
        {Html::Number(i * kRowHeight), Html::Text("Progress in " + app.app + " by experiment"), rows});
}

}  // namespace arbook::portal
