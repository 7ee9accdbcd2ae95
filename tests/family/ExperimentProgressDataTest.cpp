// The JSON forms of the "Experiments" text and of the experiment totals table.

#include <gtest/gtest.h>

#include "family/ExperimentList.h"
#include "family/ExperimentProgressData.h"

namespace arbook {
namespace {

// Checks that progress records and the totals table come back from JSON text unchanged, and that
// text of the wrong shape is refused. Results are compared as whole strings, so property order and
// spacing count as much as the values. A refused parse gives an empty result and its reason
// through the error argument.
TEST(ExperimentProgressData, IsWrittenWithItsPropertiesInOrderAndNoIndentation) {
    ExperimentProgressData data;
    EXPECT_EQ(data.ToJson(), R"({"Experiments":{},"TotalProgress":0,"CurrentTotalCount":0})");
    // Volcano goes in before Rocket and "2" before "1", neither in sorted order, so the text
    // matches only if insertion order is kept; a sorted map would write Rocket first.
    data.Experiments["Volcano"] = {66, {"2", "1"}};
    data.Experiments["Rocket"] = {5, {"launch"}};
    data.TotalProgress = 15;
    data.CurrentTotalCount = 3;
    const std::string text =
        R"({"Experiments":{"Volcano":{"TotalExperiments":66,"ExperimentViewedList":["2","1"]},)"
        R"("Rocket":{"TotalExperiments":5,"ExperimentViewedList":["launch"]}},"TotalProgress":15,"CurrentTotalCount":3})";
    EXPECT_EQ(data.ToJson(), text);
    std::string error;
    auto back = ExperimentProgressData::FromJson(text, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->ToJson(), text);
}

TEST(ExperimentProgressData, AbsentPropertiesKeepTheirDefaultsAndWrongTypesAreRefused) {
    std::string error;
    // The unknown property "Other" is ignored, not refused.
    auto partial = ExperimentProgressData::FromJson(R"({"Experiments":{"Volcano":{}},"Other":true})", error);
    ASSERT_TRUE(partial) << error;
    EXPECT_EQ(
        partial->ToJson(),
        R"({"Experiments":{"Volcano":{"TotalExperiments":0,"ExperimentViewedList":[]}},"TotalProgress":0,"CurrentTotalCount":0})");
    // Numbers are neither rounded nor cut down: 1.5 is no count, and 4294967296 is 2^32, which
    // would wrap to 0 in 32 bits.
    for (const char* bad :
         {"", "[]", "null", R"({"Experiments":null})", R"({"Experiments":{"V":[]}})",
          R"({"Experiments":{"V":{"TotalExperiments":"3"}}})", R"({"TotalProgress":1.5})",
          R"({"CurrentTotalCount":4294967296})", R"({"Experiments":{"V":{"ExperimentViewedList":"1"}}})"}) {
        // Cleared each round, so a message left by the previous text cannot satisfy the check
        // below.
        error.clear();
        EXPECT_FALSE(ExperimentProgressData::FromJson(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ExperimentList, ReadsAndWritesTheTotalsTable) {
    const std::string text = R"({"ExperimentTotals":{"Volcano":3,"Rocket":20},"TotalExperiments":23})";
    std::string error;
    auto list = ExperimentList::FromJson(text, error);
    ASSERT_TRUE(list) << error;
    EXPECT_EQ(list->ExperimentTotals.at("Rocket"), 20);
    EXPECT_EQ(list->TotalExperiments, 23);
    EXPECT_EQ(list->ToJson(), text);
    EXPECT_FALSE(ExperimentList::FromJson(R"({"ExperimentTotals":{"Volcano":"3"}})", error));
    EXPECT_FALSE(ExperimentList::FromJson("{", error));
}

}  // namespace
}  // namespace arbook
