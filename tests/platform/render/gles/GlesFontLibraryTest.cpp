#include <gtest/gtest.h>

#include <filesystem>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/gles/GlesFont.h"
#include "platform/render/gles/GlesFontLibrary.h"
#include "support/BookFiles.h"

namespace arbook {
namespace {

namespace fs = std::filesystem;

TEST(GlesFontLibrary, NamesComeFromTheBookThenTheHostThenTheDefault) {
    Engine engine;
    arbook::testing::BookFiles files;
    files.WriteBook(nlohmann::json::array());
    fs::create_directories(fs::path(files.root()) / "assets/fonts");
    // The book's own copy of a face, under a family name no host has.
    fs::copy_file(GlesFont::DefaultPath, fs::path(files.root()) / "assets/fonts/StoryTime-Bold.ttf");
    SceneManager::OpenBook(Book::Open(files.root()));
    const std::string host = "DejaVu Sans";  // the one family the build's dependencies install
    struct Case {
        std::string name, expected;
    };
    const Case cases[] = {
        {"", GlesFont::DefaultPath},
        {"Arial", GlesFont::DefaultPath},
        {"StoryTime:bold", (fs::path(files.root()) / "assets/fonts/StoryTime-Bold.ttf").string()},
        {"StoryTime", GlesFont::DefaultPath},  // only the bold face is in the book
        {"No Such Family", GlesFont::DefaultPath},
        {"../../etc/StoryTime:bold", GlesFont::DefaultPath},
    };
    Log::SetStderr(false);
    for (const Case& c : cases) EXPECT_EQ(GlesFontLibrary::Resolve(c.name), c.expected) << c.name;
    EXPECT_NE(GlesFontLibrary::Resolve(host + ":bold"), GlesFont::DefaultPath) << "the host's bold face";
    Log::SetStderr(true);
    // Names that come to one file share one baked font.
    EXPECT_EQ(GlesFontLibrary::Get("Arial"), GlesFontLibrary::Get(""));
    ASSERT_NE(GlesFontLibrary::Get("StoryTime:bold"), nullptr);
    EXPECT_NE(GlesFontLibrary::Get("StoryTime:bold"), GlesFontLibrary::Get(""));
    SceneManager::OpenBook(nullptr);
}

}  // namespace
}  // namespace arbook
