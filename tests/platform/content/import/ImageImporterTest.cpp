/*
 * Decodes small PNG and JPEG pictures with ImageImporter and checks the pixels, the row order and
 * the text of errors. Most pictures are encoded in memory by Encode and, for the failure cases,
 * damaged by cutting bytes off or changing the header; one damaged JPEG is read from a fixture.
 * The bytes go to Decode with a name for the messages, or through a ScratchDir file to Load. Each
 * failure must be an ImportError that starts with that name.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>
#include <iterator>

#include "platform/content/import/ImageImporter.h"
#include "platform/content/import/ImportError.h"
#include "support/ScratchDir.h"

namespace arbook {
namespace {

using arbook::testing::ScratchDir;

// A 2x2 picture, top row red and green, bottom row blue and white, as an encoder writes it.
const uint8_t kTopDown[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

// Takes RGBA pixels, top row first, and returns the encoded file. JPEG has no alpha, so that
// channel is lost on the way.
std::vector<uint8_t> Encode(bool jpeg, const uint8_t* px, int w, int h) {
    std::vector<uint8_t> out;
    // stb_image_write may call this many times for one picture, so it appends. It must be a plain
    // function pointer and cannot capture, which is why the vector travels through `ctx`.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (jpeg) stbi_write_jpg_to_func(sink, &out, w, h, 4, px, 100);
    else stbi_write_png_to_func(sink, &out, w, h, 4, px, w * 4);
    return out;
}

// An empty result means that the bytes were decoded. The name serves to label the error.
std::string ErrorOf(std::span<const uint8_t> bytes, const std::string& name) {
    try {
        ImageImporter::Decode(bytes, name);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "";
}

TEST(ImageImporter, PngRowsComeBottomUp) {
    ScratchDir dir;
    const std::string path = dir.Write("quad.png", Encode(false, kTopDown, 2, 2));
    ImportedImage img = ImageImporter::Load(path);
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.name, path);
    // Row 0 is the bottom row: blue, white; row 1 the top: red, green.
    EXPECT_EQ(std::vector<uint8_t>(img.Pixel(0, 0), img.Pixel(0, 0) + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    // The first argument is the column and the second the row: (1, 0) is the right-hand pixel of
    // the bottom row, white.
    EXPECT_EQ(std::vector<uint8_t>(img.Pixel(1, 0), img.Pixel(1, 0) + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(img.Pixel(0, 1), img.Pixel(0, 1) + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(img.Pixel(1, 1), img.Pixel(1, 1) + 4), (std::vector<uint8_t>{0, 255, 0, 255}));
}

TEST(ImageImporter, JpegDecodesToOpaqueRgbaNearTheSource) {
    std::vector<uint8_t> flat(16 * 16 * 4);
    for (size_t i = 0; i < flat.size(); i += 4) flat[i] = 200, flat[i + 1] = 60, flat[i + 2] = 30, flat[i + 3] = 255;
    ImportedImage img = ImageImporter::Decode(Encode(true, flat.data(), 16, 16), "flat.jpg");
    ASSERT_EQ(img.width, 16);
    const uint8_t* p = img.Pixel(8, 8);
    // JPEG loses a little even at quality 100, hence the tolerance; alpha, checked last, must be
    // exactly 255.
    EXPECT_NEAR(p[0], 200, 4);
    EXPECT_NEAR(p[1], 60, 4);
    EXPECT_NEAR(p[2], 30, 4);
    EXPECT_EQ(p[3], 255);
}

// `bytes` is a function rather than a vector, so each damaged file is built only when its test
// runs.
struct BrokenImage {
    const char* label;
    std::vector<uint8_t> (*bytes)();
    const char* problem;
};

std::vector<uint8_t> Png() { return Encode(false, kTopDown, 2, 2); }

const BrokenImage kBroken[] = {
    {"Empty", [] { return std::vector<uint8_t>{}; }, "is empty"},
    {"Gif", [] { return std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}; },
     "is not a PNG or JPEG image"},
    {"TruncatedPng",
     [] {
         auto b = Png();
         // The signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep the picture's size
         // readable and end 7 bytes into the next chunk.
         b.resize(40);
         return b;
     },
     "corrupt image data"},
    {"HugePng",
     [] {
         // IHDR width, big-endian, right after the 8-byte signature and the chunk's length and type.
         auto b = Png();
         // The four bytes 0, 1, 0, 0 read as 65536, while the height stays 2. The message must be
         // about the size, so the limit has to be applied before any complaint about the damaged
         // header.
         b[16] = 0, b[17] = 1, b[18] = 0, b[19] = 0;
         return b;
     },
     "65536x2 pixels, more than the largest texture side of 8192"},
    // Found by the image fuzzer: a Huffman table that made the previous decoder stop the program
    // on an assertion.
    {"DamagedJpegHuffmanTable",
     [] {
         // If the fixture cannot be opened the vector is empty, and the test fails because the
         // error says "is empty" instead.
         std::ifstream in(
             std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/content/import/fixtures/damaged-huffman.jpg",
             std::ios::binary);
         return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
     },
     "corrupt image data"},
    {"TruncatedJpeg",
     [] {
         // Busy pixels, so that the picture's data is most of the file, cut short in its middle.
         std::vector<uint8_t> busy(64 * 64 * 4);
         // Gives values from 0 to 250 that jump from byte to byte, which compress badly.
         for (size_t i = 0; i < busy.size(); ++i) busy[i] = static_cast<uint8_t>(i * 7919 % 251);
         auto b = Encode(true, busy.data(), 64, 64);
         b.resize(b.size() * 3 / 4);
         return b;
     },
     "corrupt image data (Premature end of JPEG file)"},
};

class ImageImporterBroken : public ::testing::TestWithParam<BrokenImage> {};

TEST_P(ImageImporterBroken, FailsWithOneErrorNamingTheFile) {
    const auto bytes = GetParam().bytes();
    // The name ends in .png for the JPEG cases too, so the format has to be told from the bytes.
    const std::string error = ErrorOf(bytes, "page.png");
    EXPECT_EQ(error.rfind("page.png: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
    // Some messages carry the decoder's reason in brackets; an empty pair would mean that the
    // reason was lost.
    EXPECT_EQ(error.find("()"), std::string::npos) << "every error says why: " << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageImporterBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ImageImporter, MissingFileNamesThePath) {
    try {
        ImageImporter::Load("/nonexistent/page.png");
        // Reached only if Load returns; without it, a load that raised no error would pass.
        FAIL() << "loaded a file that does not exist";
    } catch (const ImportError& e) {
        EXPECT_STREQ(e.what(), "/nonexistent/page.png: cannot be opened");
    }
}

}  // namespace
}  // namespace arbook
