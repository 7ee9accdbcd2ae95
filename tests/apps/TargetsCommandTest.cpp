// arbook targets build, detect, inspect and eval: images that OpenCV cannot take each get one clear
// error naming them while the others are still processed; page ratings and the minimum rating; logs a
// person can read; the evaluation table on a set of two views.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "RunArbook.h"
#include "platform/tracker/opencv/TrackerViews.h"
#include "support/ScratchDir.h"

using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

// Has no slash at the end, so users add one; kDemoPages, by contrast, has file names appended
// directly.
const std::string kDemo = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";

// Bad images beside a good page: a picture a pixel wide, and a JPEG whose header claims a
// picture of 65000 x 65000 pixels.
struct Images {
    // Holds the two bad images, and serves tests as a place for their output. Declared before the
    // paths because the constructor fills them from it.
    ScratchDir dir;
    std::string good = kDemo + "/assets/pages/page1.png";
    std::string thin, huge;
    Images() {
        thin = dir.File("thin.png");
        // Mat takes rows first: 300 rows by 1 column, which the program reports as 1x300.
        cv::imwrite(thin, cv::Mat(300, 1, CV_8UC3, cv::Scalar(10, 200, 30)));
        std::vector<uint8_t> jpeg;
        // Starts from a real 8 x 8 JPEG so that everything but the claimed size is well formed.
        cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(90, 90, 90)), jpeg);
        // The baseline frame header: FF C0, length, precision, then height and width.
        for (size_t i = 0; i + 8 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                // From the marker at i, the length is at i+2, the precision at i+4, the height at
                // i+5 and i+6, and the width at i+7 and i+8, high byte first. 0xFD and 0xE8 give
                // 253 * 256 + 232 = 65000.
                jpeg[i + 5] = jpeg[i + 7] = 0xFD;
                jpeg[i + 6] = jpeg[i + 8] = 0xE8;
                break;
            }
        // 65000 x 65000 is 4,225,000,000 pixels, above OpenCV's default limit of 2^30, so decoding
        // is refused although the file is tiny.
        huge = dir.Write("huge.jpg", jpeg);
    }
};

// The good page comes first and both bad ones must still be named, so the build may not stop at
// the first failure, nor keep a set with just the page that worked.
TEST(TargetsCommand, BuildNamesEveryBadPageAndWritesNothing) {
    Images img;
    const std::string out = img.dir.File("set");
    auto r = RunArbook("targets build --name Book --width 0.2 --output '" + out + "' '" + img.good + "' '" +
                       img.thin + "' '" + img.huge + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(img.thin + ": is 1x300 pixels; an image needs at least 32 on each side"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(img.huge + ": cannot be read as an image"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 of 3 page(s) failed; nothing was written"), std::string::npos) << r.output;
    // An exception text from OpenCV starts with "OpenCV(" and its version, so this catches one
    // that reaches the user unhandled.
    EXPECT_EQ(r.output.find("OpenCV("), std::string::npos) << "no raw OpenCV message: " << r.output;
    EXPECT_FALSE(fs::exists(out + "/Book.xml"));
}

TEST(TargetsCommand, BuildRefusesAWidthThatIsNotAPositiveNumber) {
    Images img;
    // 1e309 is above the largest double, about 1.8e308, so it cannot be read as a finite number; 0
    // and -1 are finite but not positive.
    for (const char* width : {"1e309", "0", "-1"}) {
        auto r = RunArbook(std::string("targets build --name Book --width ") + width + " --output '" +
                           img.dir.File("set") + "' '" + img.good + "'");
        EXPECT_EQ(r.exitCode, 1) << width << ": " << r.output;
        EXPECT_NE(r.output.find("--width must be a positive number of scene units"), std::string::npos)
            << r.output;
    }
}

// The good page is last on purpose: finding it proves that the search went on after two failures.
// The exit code is still 1 because some images failed.
TEST(TargetsCommand, DetectReportsABadImageAndSearchesTheOthers) {
    Images img;
    auto r = RunArbook("targets detect '" + kDemo + "/packaged/Vuforia/DemoBook.xml' '" + img.thin + "' '" +
                       img.huge + "' '" + img.good + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(img.thin + ": is 1x300 pixels"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(img.huge + ": cannot be read as an image"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"target\":\"page1\""), std::string::npos)
        << "the good page after them: " << r.output;
    EXPECT_EQ(r.output.find("OpenCV("), std::string::npos) << r.output;
}

}  // namespace

namespace {

const std::string kPage1 = kDemoPages + "page1.png";

// A page with almost nothing on it.
std::string BlankPage(const ScratchDir& dir) {
    // 600 rows by 420 columns, an upright page in plain light grey.
    cv::Mat blank(600, 420, CV_8UC3, cv::Scalar(240, 240, 240));
    // The single letter leaves a few corners to find, so the page is poor in texture but not
    // entirely empty.
    cv::putText(blank, "A", cv::Point(180, 300), cv::FONT_HERSHEY_SIMPLEX, 2, cv::Scalar(0, 0, 0), 3);
    // The file name without its extension becomes the page's name in the output, hence "blank:" in
    // the messages the test looks for.
    std::string file = dir.path() + "/blank.png";
    cv::imwrite(file, blank);
    return file;
}

}  // namespace

// Builds the same two pages twice, first with a minimum and then without. The refused build has to
// come first, because the second one writes the Book.xml that must be absent after it.
TEST(TargetsBuild, RatesEveryPageAndWritesNothingWhenOneIsUnderTheMinimumRating) {
    ScratchDir dir;
    const std::string page = kDemoPages + "page2.png";  // the volcano: rated 5 stars
    std::string blank = BlankPage(dir), out = dir.path() + "/out";
    auto refused = RunArbook("targets build --name Book --width 0.2 --min-rating 3 " + page + " " + blank + " -o " + out);
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    // The line break in the expected text makes sure no reason follows the rating of a good page.
    EXPECT_NE(refused.output.find("page2: 5 stars\n"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("blank: 0 stars: little texture\n"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("rated under --min-rating 3: blank (0 stars: little texture); nothing was written"), std::string::npos)
        << refused.output;
    EXPECT_FALSE(fs::exists(out + "/Book.xml"));

    // Without --min-rating even a page of 0 stars is accepted.
    auto built = RunArbook("targets build --name Book --width 0.2 " + page + " " + blank + " -o " + out);
    ASSERT_EQ(built.exitCode, 0) << built.output;
    // Inspect gets only the built set, not the images, so the ratings and their reason must have
    // been stored by the build.
    auto inspected = RunArbook("targets inspect " + out + "/Book.xml");
    EXPECT_NE(inspected.output.find("rated 5 stars\n"), std::string::npos) << inspected.output;
    EXPECT_NE(inspected.output.find("rated 0 stars: little texture\n"), std::string::npos) << inspected.output;
}

// RunArbook reads through a pipe, so the program sees no terminal and must not draw a progress
// bar.
TEST(TargetsBuild, ItsLogHasOnlyItsOwnLinesWhenNotATerminal) {
    ScratchDir dir;
    auto built = RunArbook("targets build --name Book --width 0.2 " + kPage1 + " -o " + dir.path());
    ASSERT_EQ(built.exitCode, 0) << built.output;
    EXPECT_EQ(built.output.find('\r'), std::string::npos) << "a progress bar's redraws in a log";
    EXPECT_NE(built.output.find("page 1/1: page1.png\n"), std::string::npos) << built.output;

    auto missing = RunArbook("targets build --name Book --width 0.2 " + dir.path() + "/none.png -o " + dir.path());
    EXPECT_EQ(missing.exitCode, 1);
    // Compares the whole output, not a part of it, so that one extra line fails. RunArbook merges
    // stderr into the output, which is where a library's own warning would show up.
    EXPECT_EQ(missing.output, "page 1/1: none.png\narbook targets build: " + dir.path() +
                                  "/none.png: cannot be read as an image\narbook targets build: 1 of 1 page(s) failed; nothing was written\n")
        << "OpenCV's own warning about the file comes before ours";
}

// Builds a set of one view with the page and one without, so that both finds and false finds have
// a row in the table.
TEST(TargetsEval, ReportsFoundPagesAndFalseFindsBesideTheTextbookPipeline) {
    ScratchDir dir;
    // imwrite does not create folders; without these it would write nothing.
    fs::create_directories(dir.path() + "/pages");
    fs::create_directories(dir.path() + "/views");
    cv::Mat page = cv::imread(kDemoPages + "page2.png");
    cv::imwrite(dir.path() + "/pages/page2.png", page);
    // The blur, brightness and noise given here, 1.5, 0.8 and 4, are repeated in this view's
    // record below; change them together.
    View seen = Place(page, {{170, 70}, {470, 95}, {520, 420}, {120, 400}}, {1.5, 0.8, 4});
    cv::imwrite(dir.path() + "/views/0.png", seen.image);
    cv::imwrite(dir.path() + "/views/1.png", Desk());
    nlohmann::json corners = nlohmann::json::array();
    // Takes the true corners from what Place returns, as [x, y] pairs, so the record matches the
    // picture that was drawn.
    for (auto& c : seen.corners) corners.push_back({c.x, c.y});
    // File names are relative to the set's folder. The camera's centre is the middle of the pixel
    // grid counted from 0: (640 - 1) / 2 = 319.5 and (480 - 1) / 2 = 239.5. A null page marks a
    // view in which nothing should be found.
    nlohmann::json set = {
        {"seed", 1},
        {"camera", {{"width", 640}, {"height", 480}, {"fx", 560}, {"fy", 560}, {"cx", 319.5}, {"cy", 239.5}}},
        {"pages", {{{"name", "page2"}, {"kind", "demo"}, {"file", "pages/page2.png"}}}},
        {"views",
         {{{"file", "views/0.png"}, {"page", "page2"}, {"kind", "demo"}, {"coloured", false}, {"corners", corners}, {"area", 0.4},
           {"inside", 1.0}, {"tilt", 20.0}, {"covered", 0.0}, {"brightness", 0.8}, {"blur", 1.5}, {"noise", 4.0}},
          {{"file", "views/1.png"}, {"page", nullptr}, {"brightness", 1.0}, {"blur", 0.0}, {"noise", 0.0}}}}};
    std::ofstream(dir.path() + "/eval.json") << set.dump();

    auto r = RunArbook("targets eval " + dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Cuts the table row from its label to the end of the line. A missing label gives an empty
    // string, so the checks below fail and print the whole output.
    auto row = [&](const std::string& label) {
        auto at = r.output.find(label);
        return at == std::string::npos ? std::string() : r.output.substr(at, r.output.find('\n', at) - at);
    };
    // found, wrong, misplaced: ours, then the textbook's.
    EXPECT_NE(row("in range, printed pages").find("| 100.0%     0     0 "), std::string::npos) << r.output;
    // With no page to find there is no percentage, so the column holds a dash; the wrong and
    // misplaced counts must still be 0.
    EXPECT_NE(row("no page in view").find("|      -     0     0 "), std::string::npos) << r.output;

    // Cuts the JSON off after a key, so the file exists but does not parse; the message must name
    // it.
    std::ofstream(dir.path() + "/eval.json") << "{\"camera\": ";
    auto bad = RunArbook("targets eval " + dir.path());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.output.find(dir.path() + "/eval.json: "), std::string::npos) << bad.output;
}
