#include "platform/content/import/ImageImporter.h"

#include <png.h>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/content/import/ImportError.h"
#include "platform/core/InputFile.h"

namespace arbook {

namespace {

bool IsPng(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

void CheckSize(long long w, long long h, const std::string& name) {
    if (w <= 0 || h <= 0) throw ImportError(name, "has no pixels");
    if (w > ImageImporter::MaxSide || h > ImageImporter::MaxSide)
        throw ImportError(name, "is " + std::to_string(w) + "x" + std::to_string(h) +
                                    " pixels, more than the largest texture side of " +
                                    std::to_string(ImageImporter::MaxSide));
}

std::string Reason(const char* text, const char* otherwise) { return text && *text ? text : otherwise; }

// libpng's and libjpeg's decoders are the ones the field fuzzes and hardens; every fault in the
// data is an error they return, never an assertion that ends the program.
ImportedImage DecodePng(std::span<const uint8_t> bytes, const std::string& name) {
    // The header's size is checked before the decoder reads it, so that no picture too large to
    // be a texture is ever allocated (and a size is named even when the rest is damaged).
    const bool header = bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0;
    if (header) {
        auto be32 = [&](size_t at) {
            return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
                   (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
        };
        CheckSize(be32(16), be32(20), name);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        std::string why = Reason(image.message, "no image header");
        png_image_free(&image);
        // Past a header that reads, what stops the decoder is damaged data.
        throw ImportError(
            name, std::string(header ? "has corrupt image data (" : "has an unreadable image header (") +
                      why + ")");
    }
    try {
        CheckSize(image.width, image.height, name);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_RGBA;
    ImportedImage img;
    img.name = name;
    img.width = static_cast<int>(image.width);
    img.height = static_cast<int>(image.height);
    img.rgba.resize(PNG_IMAGE_SIZE(image));
    // A negative stride writes the rows bottom-up, as textures take them.
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, img.rgba.data(), stride, nullptr)) {
        std::string why = Reason(image.message, "the decoder stopped");
        png_image_free(&image);
        throw ImportError(name, "has corrupt image data (" + why + ")");
    }
    return img;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg decodes damaged data as far as it can and warns; a picture with holes is refused all the
// same, naming the first warning.
void JpegWarning(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (!errors->message[0]) (*info->err->format_message)(info, errors->message);
}

// C only between setjmp and longjmp: nothing here has a destructor that the jump would skip.
// `out` lives in the caller. 0: decoded; 1: header error; 2: too large; 3: data error.
int DecodeJpegInto(std::span<const uint8_t> bytes, ImportedImage* out, char* message, long long* w,
                   long long* h) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = &JpegFail;
    errors.manager.output_message = &JpegWarning;
    errors.message[0] = '\0';
    volatile int stage = 1;
    if (setjmp(errors.jump)) {
        std::strcpy(message, errors.message);
        jpeg_destroy_decompress(&info);
        return stage;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    *w = info.image_width;
    *h = info.image_height;
    if (*w <= 0 || *h <= 0 || *w > ImageImporter::MaxSide || *h > ImageImporter::MaxSide) {
        jpeg_destroy_decompress(&info);
        return 2;
    }
    stage = 3;
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const size_t row = static_cast<size_t>(info.output_width) * 4;
    out->width = static_cast<int>(info.output_width);
    out->height = static_cast<int>(info.output_height);
    out->rgba.resize(row * info.output_height);
    while (info.output_scanline < info.output_height) {
        // Bottom-up, as textures take them.
        JSAMPROW target = out->rgba.data() + row * (info.output_height - 1 - info.output_scanline);
        jpeg_read_scanlines(&info, &target, 1);
    }
    jpeg_finish_decompress(&info);
    const bool damaged = errors.manager.num_warnings > 0;
    if (damaged) std::strcpy(message, errors.message);
    jpeg_destroy_decompress(&info);
    return damaged ? 3 : 0;
}

ImportedImage DecodeJpeg(std::span<const uint8_t> bytes, const std::string& name) {
    ImportedImage img;
    img.name = name;
    char message[JMSG_LENGTH_MAX] = {};
    long long w = 0, h = 0;
    switch (DecodeJpegInto(bytes, &img, message, &w, &h)) {
        case 1:
            throw ImportError(name,
                              "has an unreadable image header (" + Reason(message, "no image header") + ")");
        case 2:
            CheckSize(w, h, name);
            break;
        case 3:
            throw ImportError(name,
                              "has corrupt image data (" + Reason(message, "the decoder stopped") + ")");
        default:
            break;
    }
    return img;
}

}  // namespace

ImportedImage ImageImporter::Load(const std::string& path) {
    std::string bytes;
    if (std::string e = ReadInputFile(path, 256ull << 20, bytes); !e.empty())
        throw ImportError(path, e == "no such file" ? "cannot be opened" : e);
    return Decode(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  path);
}

ImportedImage ImageImporter::Decode(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.empty()) throw ImportError(name, "is empty");
    if (IsPng(bytes)) return DecodePng(bytes, name);
    if (IsJpeg(bytes)) return DecodeJpeg(bytes, name);
    throw ImportError(name, "is not a PNG or JPEG image");
}

}  // namespace arbook
