// `arbook family` on a local store, run as the program it is.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "CloudTestSupport.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook {
namespace {

using testing::ScratchDir;
using V = FieldValue;

// The code stays -1 for a run that did not end in a normal exit, which no expected exit code
// equals.
struct Result {
    int code = -1;
    std::string out, err;
};

// Reads through stream buffer iterators, which keep spaces and line ends, so output can be
// compared exactly. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

const std::string program = std::string(ARBOOK_BINARY_DIR) + "/apps/arbook/arbook";

// The program is built with the rest of the tree (`make test` builds everything first).
class FamilyCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::ifstream(program).good()) << program << " is not built"; }

    // Runs the program through the shell, with the three standard streams tied to files in the
    // scratch folder that each call overwrites. The paths are quoted here but args is pasted in as
    // it stands, so a test quotes an argument with spaces itself, as in 'Ann Marie'.
    Result Family(const std::string& args, const std::string& input = "") {
        std::ofstream(dir / "stdin") << input;
        std::string cmd = "'" + program + "' family --store '" + store + "' " + args + " <'" + (dir / "stdin") + "' >'" +
                          (dir / "stdout") + "' 2>'" + (dir / "stderr") + "'";
        int status = std::system(cmd.c_str());
        // The status from system() is a packed wait status, not the exit code, and has to be
        // unpacked before it is compared.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "stdout"), Slurp(dir / "stderr")};
    }

    ScratchDir dir;
    // Initialised from dir, so it must be declared after it. Only the path is made here; the file
    // appears once a command or a LocalStore creates it.
    std::string store = dir / "store.sqlite3";
};

TEST_F(FamilyCommand, AddParentTakesThePasswordFromStandardInput) {
    Result added = Family("add-parent Parent@Example.com", "correct horse\n");
    ASSERT_EQ(added.code, 0) << added.err;
    EXPECT_NE(added.out.find("added parent Parent@Example.com (user id "), std::string::npos) << added.out;
    LocalStore s(store);
    EXPECT_EQ(s.SignIn("parent@example.com", "correct horse").error, AuthErrorCode::None);

    struct Case {
        const char* args;
        const char* input;
        int code;
        const char* err;
    };
    // Exit code 1 means the request was refused and 2 that the command line was incomplete; a null
    // err leaves the message unchecked. "1234567" has seven characters, one short of the limit.
    std::vector<Case> cases = {
        {"add-parent parent@example.com", "another one\n", 1,
         "arbook family: An account with the e-mail parent@example.com already exists.\n"},
        {"add-parent short@example.com", "1234567\n", 1, "arbook family: The password must be at least 8 characters.\n"},
        {"add-parent not-an-email", "correct horse\n", 1, "arbook family: The email address is badly formatted.\n"},
        {"add-parent", "", 2, nullptr},
    };
    for (auto& c : cases) {
        Result r = Family(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.args;
        }
    }
    EXPECT_EQ(Family("--help").code, 0);
}

TEST_F(FamilyCommand, ChildrenAreAddedListedAndAParentCanBeDisabled) {
    ASSERT_EQ(Family("add-parent p@example.com", "correct horse\n").code, 0);
    Result child = Family("add-child p@example.com 'Ann Marie'");
    ASSERT_EQ(child.code, 0) << child.err;
    // "child id " is 9 characters long, so the id starts 9 past the match and runs for its fixed
    // 20 characters.
    std::string childId = child.out.substr(child.out.find("child id ") + 9, 20);

    // This store stays open while the program runs again as a separate process, and the SignIn
    // further down must see the disabling done there.
    LocalStore s(store);
    auto uid = s.FindAccount("p@example.com")->userId;
    auto doc = s.GetDocument("ChildInfo", childId);
    ASSERT_TRUE(doc);
    // Compares the whole document, so an extra field would fail as well as a missing one.
    EXPECT_EQ(*doc, (MapFieldValue{{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann Marie")}}));

    Result unknown = Family("add-child nobody@example.com Bob");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err, "arbook family: no parent account with the e-mail nobody@example.com\n");

    ASSERT_EQ(Family("disable-parent p@example.com").code, 0);
    EXPECT_EQ(s.SignIn("p@example.com", "correct horse").error, AuthErrorCode::UserDisabled);
    Result list = Family("list");
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_NE(list.out.find("p@example.com  user id " + uid + "  (disabled)"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("Ann Marie"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("child id " + childId), std::string::npos) << list.out;
}

TEST_F(FamilyCommand, ProgressPrintsEachChildsRecordsAndNamesAnUnreadableOne) {
    ASSERT_EQ(Family("add-parent p@example.com", "correct horse\n").code, 0);
    LocalStore s(store);
    auto uid = s.FindAccount("p@example.com")->userId;
    s.SetDocument("ChildInfo", "kid1", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ann")}}, true);
    s.SetDocument("ChildInfo", "kid2", {{"ParentId", V::String(uid)}, {"ChildNick", V::String("Ben")}}, true);
    s.SetDocument("AppProgress", "o1",
                  {{"ParentId", V::String(uid)}, {"ChildId", V::String("kid1")}, {"ScienceBook", V::Integer(45)}}, true);
    s.SetDocument("AppExpProgress", "e1",
                  {{"ParentId", V::String(uid)},
                   {"ChildId", V::String("kid1")},
                   {"AppId", V::String("ScienceBook")},
                   {"Experiments", V::String(R"({"Experiments":{"Volcano":{"TotalExperiments":33,)"
                                             R"("ExperimentViewedList":["step1"]}},"TotalProgress":5,"CurrentTotalCount":1})")}},
                  true);
    s.SetDocument("AppExpProgress", "e2",
                  {{"ParentId", V::String(uid)}, {"ChildId", V::String("kid2")}, {"AppId", V::String("ScienceBook")},
                   {"Experiments", V::String("{not json")}},
                  true);
    // One unreadable record turns the exit code to 1 and is named on standard error, but the
    // readable ones must still be printed.
    Result r = Family("progress p@example.com");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "arbook family progress: AppExpProgress/e2: field \"Experiments\" is not a progress record\n");
    // Traced from the records above: ScienceBook 45 prints as 45%, Volcano's TotalExperiments 33
    // as 33% followed by its viewed step, and TotalProgress 5 with CurrentTotalCount 1 as "5% (1
    // steps)". Ben is listed although his only record could not be read.
    for (const char* line : {"  Ann (child id kid1)", "    ScienceBook              45%",
                             "    ScienceBook              Volcano                  33%    step1",
                             "    ScienceBook              all experiments          5% (1 steps)", "  Ben (child id kid2)"})
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
}

TEST_F(FamilyCommand, ReadingAStoreThatDoesNotExistIsAnErrorAndCreatesNothing) {
    Result r = Family("list");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "arbook family: no cloud store at " + store + " (given by --store)\n");
    // An input stream never creates a file, so this check cannot itself bring the store into
    // being.
    EXPECT_FALSE(std::ifstream(store).good());
}

}  // namespace
}  // namespace arbook
