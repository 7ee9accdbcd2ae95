// arbook book print: the book's pages at their printed size in a PDF, one a sheet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "RunArbook.h"
#include "support/ScratchDir.h"

using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

// The size of one PDF page; a point is 1/72 inch.
struct Sheet {
    double width, height;  // points
};

// The sheets of a PDF as cairo writes them: one /MediaBox per page.
std::vector<Sheet> Sheets(const std::string& path) {
    // Read as binary, because a PDF may hold arbitrary bytes that text mode could alter on some
    // platforms.
    std::ifstream in(path, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Sheet> sheets;
    // Matches only boxes that start at 0 0, so the two captured numbers are directly the width and
    // height.
    const std::regex box(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])");
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
        sheets.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return sheets;
}

// Counts a data set's pages by its <name> tags, without parsing the XML. A file that cannot be
// opened reads as empty and gives 0.
int PagesOf(const std::string& dataSet) {
    std::ifstream in(dataSet);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = xml.find("<name>"); at != std::string::npos; at = xml.find("<name>", at + 1)) ++n;
    return n;
}

// The expected count is taken from the book's own data sets, so the test holds when pages are
// added to the demo book.
TEST(BookPrint, EveryPageOfEveryDataSetGetsAnA4SheetOfItsOwn) {
    ScratchDir dir;
    const std::string pdf = dir.File("book.pdf");
    auto r = RunArbook("book print content/demo -o '" + pdf + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int pages = 0;
    for (auto& e : fs::directory_iterator(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/packaged/Vuforia"))
        if (e.path().extension() == ".xml") pages += PagesOf(e.path().string());
    const auto sheets = Sheets(pdf);
    ASSERT_EQ(static_cast<int>(sheets.size()), pages) << r.output;
    for (auto& s : sheets) {
        // A4 is 210 x 297 mm: 210 / 25.4 * 72 = 595.28 points and 297 / 25.4 * 72 = 841.89.
        EXPECT_NEAR(s.width, 595.28, 0.01);
        EXPECT_NEAR(s.height, 841.89, 0.01);
    }
    EXPECT_NE(r.output.find("printed " + std::to_string(pages) + " page(s) of Demo book on A4 sheets"),
              std::string::npos)
        << r.output;
}

// Builds a data set of its own from a drawn picture, then prints from that set alone; the single
// sheet shows that the demo book's pages are not added.
TEST(BookPrint, AWidePageWithoutAPictureInTheBookIsPrintedFromItsDataSetOnALandscapeSheet) {
    ScratchDir dir;
    // 25 x 16.7 cm: wider than an A4 sheet, so only landscape keeps it at its size.
    cv::Mat page(400, 600, CV_8UC3, cv::Scalar(250, 250, 250));
    // The fixed seed draws the same circles on every run, so the data set is built from the same
    // picture each time.
    cv::RNG rng(5);
    for (int i = 0; i < 120; ++i)
        cv::circle(page, {rng.uniform(0, 600), rng.uniform(0, 400)}, rng.uniform(5, 40),
                   cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)), -1);
    const std::string image = dir.File("wide.png");
    cv::imwrite(image, page);
    // The matrix is 400 rows by 600 columns, so a width of 0.25 m gives a height of 0.25 * 400 /
    // 600 = 0.167 m.
    auto built = RunArbook("targets build --name Wide --width 0.25 --output '" + dir.File("set") + "' '" +
                           image + "'");
    ASSERT_EQ(built.exitCode, 0) << built.output;

    const std::string pdf = dir.File("wide.pdf");
    auto r =
        RunArbook("book print content/demo --data-set '" + dir.File("set/Wide.xml") + "' -o '" + pdf + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto sheets = Sheets(pdf);
    ASSERT_EQ(sheets.size(), 1u);
    // The A4 measures swapped: the long side is now the width.
    EXPECT_NEAR(sheets[0].width, 841.89, 0.01);
    EXPECT_NEAR(sheets[0].height, 595.28, 0.01);
}

// Letter is 21.59 x 27.94 cm, so the 20.0 cm width would fit and the 28.3 cm height is what causes
// the refusal.
TEST(BookPrint, APageLargerThanTheSheetIsRefusedByNameAndNothingIsWritten) {
    ScratchDir dir;
    const std::string pdf = dir.File("letter.pdf");
    auto r = RunArbook("book print content/demo --paper letter -o '" + pdf + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(
        r.output.find("(20.0 x 28.3 cm) does not fit a Letter sheet at its printed size; try --paper a4"),
        std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(pdf));
    // Checks the whole folder, which also catches a temporary file under another name.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "a partial file was left behind";

    // The scratch folder is still empty, so it has no project.json to read.
    auto notABook = RunArbook("book print '" + dir.path() + "' -o '" + pdf + "'");
    EXPECT_EQ(notABook.exitCode, 1) << notABook.output;
    EXPECT_NE(notABook.output.find("project.json: cannot read the file"), std::string::npos) << notABook.output;
    // An unknown paper name is a usage error and exits 2, while a page or book that cannot be
    // printed exits 1.
    EXPECT_EQ(RunArbook("book print content/demo -o '" + pdf + "' --paper a5").exitCode, 2);
}

}  // namespace
