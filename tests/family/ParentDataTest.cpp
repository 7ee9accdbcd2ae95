// Progress records: counting steps, the percentages, when each record is written, and stored
// records this app cannot read.

#include "FamilyCloud.h"
#include "family/ParentData.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {
namespace {

using testing::Menu;
using testing::V;

// Start signs a parent in, Step records through the page hook, and Only and Stored read the result
// back from the cloud. What the tests check is thus mostly what was written, not what ParentData
// holds in memory.
class Progress : public testing::FamilyTest<> {
protected:
    std::string uid;
    Menu menu;
    // Set by Start. Tests that build their menu themselves must create it before they call Step.
    RecordProgress* item = nullptr;

    // A signed-in parent with one chosen child; `records` (ids prefixed with the parent's) are stored
    // first.
    // Each call signs in a new parent (parent0@..., parent1@...), so a table of cases shares a store.
    void Start(const std::vector<std::tuple<std::string, std::string, MapFieldValue>>& records = {},
               bool loads = true) {
        // A login left from an earlier call means a parent is still signed in. That screen is
        // switched off and the parent signed out before the next menu opens.
        if (menu.login) {
            menu.login->sceneObject()->SetActive(false);
            SignOutAndForget();
        }
        const std::string email = "parent" + std::to_string(parents_++) + "@example.com";
        uid = cloud.AddParent(email);
        const std::string child = uid + "-child";
        cloud.Put("ChildInfo", child, {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
        // Each record is copied because the owner fields are added to it. emplace keeps a field
        // that is already there, so a case may name its own ParentId or ChildId.
        for (auto [collection, id, fields] : records) {
            fields.emplace("ParentId", V::String(uid));
            fields.emplace("ChildId", V::String(child));
            cloud.Put(collection, uid + id, fields);
        }
        // Cleared before the menu opens, so that no preference kept from the previous parent
        // reaches the new one.
        Prefs::DeleteAll();
        menu = OpenMenu();
        // With `loads` false the stored records are expected to stop the load, so the sign-in is
        // typed by hand and waits only for childProgress, not for a finished load.
        if (loads) {
            SignInAs(menu, email);
        } else {
            Type(menu, email, testing::kPassword);
            menu.login->LoginParent();
            ASSERT_TRUE(StepUntil([] { return ParentData::childProgress.has_value(); }));
            Drain();
        }
        item = SceneObject::Create("Item")->AddComponent<RecordProgress>();
    }

    // Records a step through the hook, as a page item does, and waits for its writes.
    void Step(const std::string& experiment, const std::string& step) {
        item->expName = experiment;
        item->stepNum = step;
        // Invoking by name also checks that the hook is registered under that name, which a direct
        // call would not.
        ASSERT_TRUE(TypeRegistry::Invoke(*item, "RegisterStepCompletion"));
        Drain();
    }

    // The current parent's documents of `collection`.
    testing::Documents Mine(const std::string& collection) {
        // The store still holds the documents of earlier parents, so they are filtered by
        // ParentId. Documents without that field are skipped, as at() would throw on them.
        testing::Documents out;
        for (auto& [id, fields] : cloud.All(collection))
            if (fields.count("ParentId") && fields.at("ParentId") == V::String(uid)) out[id] = fields;
        return out;
    }
    // Empty both for no document and for more than one, so a test that gets a value also knows
    // that no duplicate was written.
    std::optional<MapFieldValue> Only(const std::string& collection) {
        auto all = Mine(collection);
        if (all.size() != 1) return std::nullopt;
        return all.begin()->second;
    }

private:
    int parents_ = 0;

protected:
    // Empty when there is no single record, when it lacks the field, or when its text cannot be
    // parsed; the parser's message is dropped.
    std::optional<ExperimentProgressData> Stored() {
        auto doc = Only("AppExpProgress");
        if (!doc || !doc->count("Experiments")) return std::nullopt;
        std::string error;
        return ExperimentProgressData::FromJson(doc->at("Experiments").stringValue(), error);
    }

    // Leaves out ParentId and ChildId, which Start adds.
    static MapFieldValue AppRecord(const ExperimentProgressData& data) {
        return {{"AppId", V::String(testing::kApp)}, {"Experiments", V::String(data.ToJson())}};
    }
};

TEST_F(Progress, PercentagesAreTruncatedSinglePrecisionQuotients) {
    Start();
    struct Case {
        const char* experiment;
        const char* step;
        int32_t experimentPercent;  // Volcano has 3 steps, Rocket 20
        int32_t appPercent;         // of 20 steps
    };
    // The rows build on one another and must stay in this order. After the third, Rocket has 1 of
    // 20 steps, 5 percent, while the app has 3 of 20, 15 percent. The second shows the cut: 2 of 3
    // is 66.67 and is stored as 66.
    const Case cases[] = {
        {"Volcano", "1", 33, 5},
        {"Volcano", "2", 66, 10},
        {"Rocket", "launch", 5, 15},
        {"Volcano", "3", 100, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.experiment) + " " + c.step);
        Step(c.experiment, c.step);
        auto stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Experiments.at(c.experiment).TotalExperiments, c.experimentPercent);
        EXPECT_EQ(stored->TotalProgress, c.appPercent);
        auto overall = Only("AppProgress");
        ASSERT_TRUE(overall);
        EXPECT_EQ(overall->at(testing::kApp), V::Integer(c.appPercent));
    }
    // The count runs over all experiments: three Volcano steps and one of Rocket.
    EXPECT_EQ(Stored()->CurrentTotalCount, 4);
    EXPECT_EQ(Stored()->Experiments.at("Volcano").ExperimentViewedList,
              (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(log->Contains("3"));
    EXPECT_TRUE(log->Contains("saving progress"));
}

TEST_F(Progress, AChildWithNoRecordsGetsBothOnTheFirstStep) {
    Start();
    EXPECT_TRUE(Mine("AppExpProgress").empty());
    EXPECT_TRUE(Mine("AppProgress").empty()) << "nothing is written by a load";
    Step("Volcano", "1");
    auto app = Only("AppExpProgress");
    ASSERT_TRUE(app);
    EXPECT_EQ(app->at("ParentId"), V::String(uid));
    EXPECT_EQ(app->at("ChildId"), V::String(uid + "-child"));
    EXPECT_EQ(app->at("AppId"), V::String(testing::kApp));
    // One of Volcano's 3 steps gives 33, and one of the app's 20 gives 5.
    EXPECT_EQ(
        app->at("Experiments"),
        V::String(
            R"({"Experiments":{"Volcano":{"TotalExperiments":33,"ExperimentViewedList":["1"]}},"TotalProgress":5,"CurrentTotalCount":1})"));
    auto overall = Only("AppProgress");
    ASSERT_TRUE(overall);
    // The whole document is compared, so an extra field would fail the test too.
    EXPECT_EQ(*overall, (MapFieldValue{{"ParentId", V::String(uid)},
                                       {"ChildId", V::String(uid + "-child")},
                                       {testing::kApp, V::Integer(5)}}));
}

TEST_F(Progress, TheSameStepTwiceIsWrittenOnce) {
    Start();
    Step("Volcano", "1");
    // Marks the stored record: a second write of the whole record would replace the mark.
    auto id = Mine("AppExpProgress").begin()->first;
    auto fields = *Only("AppExpProgress");
    fields["Experiments"] = V::String("{}");
    // Put under the same id, the mark replaces the stored text while the progress in memory still
    // lists step 1. It is that copy in memory which makes the second call a repeat.
    cloud.Put("AppExpProgress", id, fields);
    Step("Volcano", "1");
    EXPECT_EQ(Only("AppExpProgress")->at("Experiments"), V::String("{}"));
    EXPECT_EQ(ParentData::expProgressData->CurrentTotalCount, 1);
}

TEST_F(Progress, TheOverallRecordIsWrittenOnlyWhenItGrows) {
    struct Case {
        int64_t stored;
        int32_t stepsBefore;  // the next step makes (stepsBefore + 1) of 20
        int64_t after;
    };
    // From 5 steps the next makes 6 of 20, 30 percent, below the stored 40, which stays. From 8 it
    // makes 9 of 20, 45 percent, which replaces it. The case without a write is listed first, so
    // no message from a writing case can be in the log when it is checked.
    for (Case c : {Case{40, 5, 40}, Case{40, 8, 45}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", new " +
                     std::to_string((c.stepsBefore + 1) * 5));
        ExperimentProgressData data;
        // Only the count is set and no experiment is listed: the app's percentage comes from
        // CurrentTotalCount, not from counting the listed steps.
        data.CurrentTotalCount = c.stepsBefore;
        Start({{"AppExpProgress", "app-record", AppRecord(data)},
               {"AppProgress",
                "overall",
                {{testing::kApp, V::Integer(c.stored)}, {"MathBook", V::Integer(70)}}}});
        Step("Rocket", "launch");
        ASSERT_TRUE(Stored());
        EXPECT_EQ(Stored()->TotalProgress, (c.stepsBefore + 1) * 5);
        auto overall = Only("AppProgress");
        ASSERT_TRUE(overall);
        EXPECT_EQ(overall->at(testing::kApp), V::Integer(c.after));
        // Another app's field shares the document and must survive both cases.
        EXPECT_EQ(overall->at("MathBook"), V::Integer(70));
        EXPECT_EQ(log->Contains("saving progress"), c.after != c.stored);
    }
}

// A document that lacks this app's field does not gain one, unlike a child with no document at
// all, for whom one is created. The app's own record still advances, to 2 of 20 steps.
TEST_F(Progress, AnOverallRecordOfAnotherAppNeverReceivesThisAppsPercentage) {
    Start({{"AppProgress", "theirs", {{"MathBook", V::Integer(10)}}}});
    Step("Volcano", "1");
    Step("Volcano", "2");
    EXPECT_EQ(*Only("AppProgress"), (MapFieldValue{{"ParentId", V::String(uid)},
                                                   {"ChildId", V::String(uid + "-child")},
                                                   {"MathBook", V::Integer(10)}}));
    EXPECT_EQ(Stored()->TotalProgress, 10);
}

TEST_F(Progress, AStoredOverallValueThatIsNotAWholeNumberIsLeftAlone) {
    Start({{"AppProgress", "overall", {{testing::kApp, V::String("lots")}}}});
    Step("Volcano", "1");
    EXPECT_EQ(Only("AppProgress")->at(testing::kApp), V::String("lots"));
    EXPECT_FALSE(log->Contains("saving progress"));
}

TEST_F(Progress, AStoredRecordThatCannotBeReadIsNeverOverwritten) {
    struct Case {
        const char* name;
        V experiments;
    };
    // Each row breaks the record at a different depth: the syntax, the type of the field itself,
    // then the types of values inside well-formed JSON.
    const Case cases[] = {
        {"not JSON", V::String("{\"Experiments\":")},
        {"not a string", V::Integer(12)},
        {"experiments not an object", V::String(R"({"Experiments":[1,2]})")},
        {"a step that is not text", V::String(R"({"Experiments":{"Volcano":{"ExperimentViewedList":[1]}}})")},
        {"a count that is not a number", V::String(R"({"TotalProgress":"5"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapFieldValue stored{{"AppId", V::String(testing::kApp)}, {"Experiments", c.experiments}};
        Start({{"AppExpProgress", "-unreadable", stored}}, false);
        EXPECT_TRUE(log->ContainsSubstring("AppExpProgress/" + uid +
                                           "-unreadable: \"Experiments\" is not a progress record"));
        EXPECT_FALSE(ParentData::childAppProgress);
        EXPECT_TRUE(menu.loadingBlocker->activeSelf()) << "a failed load does not end in LoginDone";
        // The step comes after the failed load. Saving it would replace the stored record with one
        // that knows only this step, so neither collection may be written.
        Step("Volcano", "1");
        auto after = Only("AppExpProgress");
        ASSERT_TRUE(after);
        EXPECT_EQ(after->at("Experiments"), c.experiments);
        EXPECT_TRUE(Mine("AppProgress").empty());
    }
}

TEST_F(Progress, AnExperimentMissingFromTheTotalsTableSavesNothing) {
    Start();
    Step("Comet", "tail");
    EXPECT_TRUE(log->Contains(
        "Experiment \"Comet\" is not in the experiment totals table; step \"tail\" is not saved"));
    EXPECT_TRUE(Mine("AppExpProgress").empty());
    EXPECT_EQ(ParentData::expProgressData->Experiments.at("Comet").ExperimentViewedList,
              std::vector<std::string>{"tail"});
    // The unknown step is listed in memory but not counted, so the next valid step is number 1 and
    // not 2.
    EXPECT_EQ(ParentData::expProgressData->CurrentTotalCount, 0);
    Step("Volcano", "1");
    EXPECT_EQ(Stored()->CurrentTotalCount, 1);
}

TEST_F(Progress, ATotalsTableWithoutStepsSavesNothing) {
    uid = cloud.AddParent("parent@example.com");
    cloud.Put("ChildInfo", "child-a", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}});
    // Start is not used because the totals table has to be handed over when the menu is built. Its
    // zeros would be the divisors of both percentages.
    menu = BuildMenu(2, R"({"ExperimentTotals":{"Volcano":0},"TotalExperiments":0})");
    engine->Step(1.0 / 60);
    SignInAs(menu, "parent@example.com");
    item = SceneObject::Create("Item")->AddComponent<RecordProgress>();
    Step("Volcano", "1");
    EXPECT_TRUE(Mine("AppExpProgress").empty());
    EXPECT_TRUE(log->ContainsSubstring("no positive step count"));
}

TEST_F(Progress, WithoutAParentTheHooksDoNothing) {
    Menu m = OpenMenu();
    item = SceneObject::Create("Item")->AddComponent<RecordProgress>();
    item->expName = "Volcano";
    item->stepNum = "1";
    item->RegisterStepCompletion();
    item->SetFloaterProgress();
    EXPECT_FALSE(ParentData::expProgressData);
    // An empty step name shows that SetFloaterProgress returned before it copied the item's "1" to
    // the floating recorder.
    EXPECT_TRUE(RecordProgressAssist::instance->floatingRecorder->stepNum.empty());
}

}  // namespace
}  // namespace arbook
