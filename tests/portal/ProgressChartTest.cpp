/*
 * Renders one fixed record as an SVG bar chart and as CSV text and compares both with exact
 * strings. Both tests call Science(), which builds a fresh record whose names and numbers sit on
 * the edge cases: markup characters, a percentage past 100, a long name and a name that reads as a
 * formula.
 */
#include <gtest/gtest.h>

#include <regex>

#include "portal/ProgressChart.h"
#include "portal/ProgressCsv.h"

namespace arbook::portal {
namespace {

AppRecord Science() {
    AppRecord app;
    app.app = "Science <Book>";
    // 45 here and 40 in the detail differ on purpose of the checks: the first bar and the first
    // CSV row must show 45.
    app.overall = 45;
    ExperimentProgressData d;
    d.Experiments["Volcano"] = {66, {"intro", "lava"}};
    d.Experiments["A very long experiment name that goes on"] = {130, {"x"}};
    d.Experiments["=SUM(A1)"] = {0, {}};
    d.TotalProgress = 40;
    d.CurrentTotalCount = 3;
    app.detail.emplace(std::move(d));
    return app;
}

TEST(ProgressChart, EachBarIsAsLongAsItsPercentageWithinTheTrackAndNamesAreEscaped) {
    const std::string svg = ProgressChart::Svg(Science()).str();
    std::vector<std::string> widths;
    std::regex bar("class=\"bar[^\"]*\" x=\"0\" y=\"25\" width=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it)
        widths.push_back((*it)[1]);
    // The overall bar first (the overall record's 45, not the app record's 40), then the experiments
    // in the order the app recorded them; past 100% a bar stays within its track.
    EXPECT_EQ(widths, (std::vector<std::string>{"45%", "66%", "100%", "0%"}));
    EXPECT_NE(svg.find("aria-label=\"Progress in Science &lt;Book&gt; by experiment\""), std::string::npos);
    EXPECT_NE(svg.find(">130%</text>"), std::string::npos) << "the recorded percentage is not shown as it is";
    EXPECT_NE(svg.find("<title>A very long experiment name that goes on: 130%</title>"), std::string::npos);
    // The 40-character name is cut to 31 characters plus an ellipsis, while the title above keeps
    // it whole.
    EXPECT_NE(svg.find(">A very long experiment name tha\u2026</text>"), std::string::npos);
    EXPECT_EQ(svg.find("<Book>"), std::string::npos);

    // No detail is set, so there is nothing to draw and Svg gives an empty result, yet Overall
    // still answers from the record.
    AppRecord overallOnly;
    overallOnly.app = "Other";
    overallOnly.overall = 10;
    EXPECT_TRUE(ProgressChart::Svg(overallOnly).empty());
    EXPECT_EQ(ProgressChart::Overall(overallOnly), 10);
}

TEST(ProgressCsv, RowsHoldEachExperimentAndCellsAreQuotedAndNeverFormulas) {
    ChildProgress p;
    p.apps.push_back(Science());
    const std::string csv = ProgressCsv::Write("Ann, \"the 1st\"", p);
    // The summary row takes its 3 from CurrentTotalCount; the other rows count their own step
    // lists, giving 2, 1 and 0. Unlike the bars, 130 is not capped.
    EXPECT_EQ(csv,
              "Child,App,Experiment,Percent done,Steps seen,Step names\r\n"
              "\"Ann, \"\"the 1st\"\"\",Science <Book>,All experiments,45,3,\r\n"
              "\"Ann, \"\"the 1st\"\"\",Science <Book>,Volcano,66,2,intro; lava\r\n"
              "\"Ann, \"\"the 1st\"\"\",Science <Book>,A very long experiment name that goes on,130,1,x\r\n"
              "\"Ann, \"\"the 1st\"\"\",Science <Book>,'=SUM(A1),0,0,\r\n");
    for (const char* formula : {"=1+1", "+1", "-1", "@x", "\tx"})
        EXPECT_EQ(ProgressCsv::Cell(formula)[0], '\'') << formula;
    EXPECT_EQ(ProgressCsv::Cell("line\nbreak"), "\"line\nbreak\"");
    // The run from "ë" to the second space becomes one hyphen. At either end such a run leaves
    // none, and a name with nothing left loses its hyphen too.
    EXPECT_EQ(ProgressCsv::FileName("Zoë & Sam"), "progress-Zo-Sam.csv");
    EXPECT_EQ(ProgressCsv::FileName("\"; x=../"), "progress-x.csv");
    EXPECT_EQ(ProgressCsv::FileName("<>"), "progress.csv");
}

}  // namespace
}  // namespace arbook::portal
