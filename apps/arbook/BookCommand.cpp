// arbook book print BOOK -o book.pdf: the book's pages at their true printed size, one a sheet, so
// a family can print the book and point a camera at it.
//
// The pages are the targets of the book's tracker data sets (every arbook data set under
// BOOK/packaged/, in name order, or those given by --data-set); a page's printed size is its
// target's width and height, because that is the size the tracker places content at. Its picture
// is the page image the data set was built from (BOOK/assets/**/<page>.png or .jpg), else the
// data set's own grey reference picture. A page that does not fit the sheet is refused rather
// than scaled, since a scaled page would put models at the wrong size.

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Commands.h"
#include "OptionChecks.h"
#include "platform/content/Book.h"
#include "platform/content/ContentError.h"
#include "platform/tracker/TrackerDataSet.h"

namespace arbook::cli {

namespace fs = std::filesystem;

namespace {

constexpr double kPointsPerMetre = 72.0 / 0.0254;  // the tracker's scene units are metres
constexpr double kLabelSize = 8;                   // points: the page's name in the margin
constexpr double kMinMargin = 14;  // points around the page for the label and a printer's edge

struct Paper {
    const char* name;
    double width, height;  // points, portrait
};
constexpr Paper kA4{"A4", 595.276, 841.89};
constexpr Paper kLetter{"Letter", 612, 792};

struct Options {
    std::string book;
    std::string out;
    std::string paper = "a4";
    std::vector<std::string> dataSets;
};

struct Page {
    std::string dataSet;  // the data set's file, for messages
    std::string set;      // its name, for the label
    TrackerDataSet::TargetInfo info;
    std::string image;  // the page image, or empty for the data set's reference picture
};

bool IsArbookDataSet(const fs::path& xml) {
    std::ifstream in(xml);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return head.find("<format>arbook-image-targets</format>") != std::string::npos;
}

std::vector<fs::path> DataSets(const Options& o, const Book& book) {
    std::vector<fs::path> sets;
    if (!o.dataSets.empty()) {
        for (auto& d : o.dataSets) {
            fs::path p =
                fs::path(d).is_absolute() || fs::exists(d) ? fs::path(d) : fs::path(book.packagedPath()) / d;
            if (!fs::exists(p)) throw std::runtime_error("--data-set " + d + ": no such file");
            sets.push_back(p);
        }
        return sets;
    }
    std::error_code ec;
    if (fs::is_directory(book.packagedPath(), ec))
        for (auto& e : fs::recursive_directory_iterator(book.packagedPath(), ec))
            if (e.is_regular_file() && e.path().extension() == ".xml" && IsArbookDataSet(e.path()))
                sets.push_back(e.path());
    std::sort(sets.begin(), sets.end());
    if (sets.empty())
        throw std::runtime_error(book.packagedPath() + ": the book has no tracker data set, so no pages");
    return sets;
}

// The pictures under the book's assets by file stem; a page folder's picture first.
std::map<std::string, std::string> PageImages(const Book& book) {
    std::map<std::string, std::string> found;
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path assets = fs::path(book.root()) / "assets";
    if (fs::is_directory(assets, ec))
        for (auto& e : fs::recursive_directory_iterator(assets, ec)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (e.is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".jpeg"))
                files.push_back(e.path());
        }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const bool pa = a.parent_path().filename() == "pages", pb = b.parent_path().filename() == "pages";
        return pa != pb ? pa : a < b;
    });
    for (auto& f : files) found.emplace(f.stem().string(), f.string());
    return found;
}

// An 8-bit BGR, BGRA or grey picture as a cairo image (premultiplied ARGB32).
cairo_surface_t* ToCairo(const cv::Mat& picture, const std::string& what) {
    cv::Mat bgra;
    if (picture.channels() == 1)
        cv::cvtColor(picture, bgra, cv::COLOR_GRAY2BGRA);
    else if (picture.channels() == 3)
        cv::cvtColor(picture, bgra, cv::COLOR_BGR2BGRA);
    else if (picture.channels() == 4) {
        bgra = picture.clone();
        for (int y = 0; y < bgra.rows; ++y)
            for (auto *p = bgra.ptr<uchar>(y), *end = p + 4 * bgra.cols; p < end; p += 4)
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uchar>(p[c] * p[3] / 255);
    } else
        throw std::runtime_error(what + ": a picture of " + std::to_string(picture.channels()) + " channels");
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bgra.cols, bgra.rows);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw std::runtime_error(what + ": the picture is too large to print");
    }
    cairo_surface_flush(s);
    uchar* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < bgra.rows; ++y) std::copy_n(bgra.ptr<uchar>(y), 4 * bgra.cols, data + y * stride);
    cairo_surface_mark_dirty(s);
    return s;
}

cv::Mat Picture(const Page& page, std::map<std::string, TrackerDataSet>& loaded) {
    const std::string what = page.dataSet + ": page " + page.info.name;
    if (!page.image.empty()) {
        cv::Mat m = cv::imread(page.image, cv::IMREAD_UNCHANGED);
        if (m.empty())
            throw std::runtime_error(page.image + ": not a picture OpenCV can read (" + what + ")");
        if (m.depth() != CV_8U) m.convertTo(m, CV_8U, m.depth() == CV_16U ? 1.0 / 257 : 1.0);
        return m;
    }
    auto it = loaded.find(page.dataSet);
    if (it == loaded.end()) it = loaded.emplace(page.dataSet, TrackerDataSet::Load(page.dataSet)).first;
    for (auto& t : it->second.targets())
        if (t.info.name == page.info.name) {
            cv::Mat m = t.ReferenceImage();
            if (!m.empty()) return m;
        }
    throw std::runtime_error(what + ": no page picture in the book's assets and none in the data set");
}

int Print(const Options& o) {
    const Paper& paper = o.paper == "letter" ? kLetter : kA4;
    std::shared_ptr<Book> book = Book::Open(o.book);
    const auto images = PageImages(*book);
    std::vector<Page> pages;
    for (const fs::path& set : DataSets(o, *book)) {
        const auto list = TrackerDataSet::ReadTargetList(set.string());
        for (auto& t : list.targets) {
            Page p{set.string(), set.stem().string(), t, ""};
            if (auto i = images.find(t.name); i != images.end()) p.image = i->second;
            if (!(t.width > 0) || !(t.height > 0))
                throw std::runtime_error(p.dataSet + ": page " + t.name + " has no printed size");
            const double w = t.width * kPointsPerMetre, h = t.height * kPointsPerMetre;
            const bool fits = (w + 2 * kMinMargin <= paper.width && h + 2 * kMinMargin <= paper.height) ||
                              (h + 2 * kMinMargin <= paper.width && w + 2 * kMinMargin <= paper.height);
            if (!fits) {
                char size[64];
                std::snprintf(size, sizeof size, "%.1f x %.1f cm", t.width * 100, t.height * 100);
                throw std::runtime_error(p.dataSet + ": page " + t.name + " (" + size + ") does not fit a " +
                                         paper.name + " sheet at its printed size" +
                                         (&paper == &kLetter ? "; try --paper a4" : ""));
            }
            pages.push_back(std::move(p));
        }
    }

    // Written beside the target and moved over it only when whole.
    const fs::path out = fs::absolute(o.out);
    if (!out.parent_path().empty()) fs::create_directories(out.parent_path());
    const fs::path partial = out.string() + ".part-" + std::to_string(::getpid());
    cairo_surface_t* pdf = cairo_pdf_surface_create(partial.c_str(), paper.width, paper.height);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        throw std::runtime_error(o.out + ": cannot be written");
    }
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_TITLE, book->name().c_str());
    cairo_pdf_surface_set_metadata(pdf, CAIRO_PDF_METADATA_CREATOR, "arbook book print");
    cairo_t* cr = cairo_create(pdf);
    std::map<std::string, TrackerDataSet> loaded;
    try {
        for (const Page& page : pages) {
            const double w = page.info.width * kPointsPerMetre, h = page.info.height * kPointsPerMetre;
            // A page wider than tall goes on a landscape sheet when only that way fits.
            const bool landscape = !(w + 2 * kMinMargin <= paper.width && h + 2 * kMinMargin <= paper.height);
            const double sheetW = landscape ? paper.height : paper.width;
            const double sheetH = landscape ? paper.width : paper.height;
            cairo_pdf_surface_set_size(pdf, sheetW, sheetH);
            const double x = (sheetW - w) / 2, y = (sheetH - h) / 2;

            cv::Mat picture = Picture(page, loaded);
            cairo_surface_t* image = ToCairo(picture, page.dataSet + ": page " + page.info.name);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, w / picture.cols, h / picture.rows);
            cairo_set_source_surface(cr, image, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(image);

            // A hairline to cut along, and the page's name and size in the margin below it.
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
            cairo_set_line_width(cr, 0.25);
            cairo_rectangle(cr, x, y, w, h);
            cairo_stroke(cr);
            char label[256];
            std::snprintf(label, sizeof label, "%s  -  %s / %s  -  %.1f x %.1f cm", book->name().c_str(),
                          page.set.c_str(), page.info.name.c_str(), page.info.width * 100,
                          page.info.height * 100);
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            cairo_set_font_size(cr, kLabelSize);
            cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
            cairo_move_to(cr, x, std::min(sheetH - 4.0, y + h + (sheetH - y - h) / 2 + kLabelSize / 3));
            cairo_show_text(cr, label);
            cairo_show_page(cr);
        }
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(pdf);
        fs::remove(partial);
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    const cairo_status_t status = cairo_surface_status(pdf);
    cairo_surface_destroy(pdf);
    if (status != CAIRO_STATUS_SUCCESS) {
        fs::remove(partial);
        throw std::runtime_error(o.out + ": cannot be written (" + cairo_status_to_string(status) + ")");
    }
    // The label's font came through fontconfig, whose caches would outlive the command.
    cairo_debug_reset_static_data();
    FcFini();
    fs::rename(partial, out);
    std::printf("printed %zu page(s) of %s on %s sheets at their printed size to %s\n", pages.size(),
                book->name().c_str(), paper.name, o.out.c_str());
    return kExitOk;
}

const CommandRegistrar registrar("book", [](CLI::App& app) -> std::function<int()> {
    app.description("The book itself: print its pages");
    app.require_subcommand(1);
    auto o = std::make_shared<Options>();
    auto* print =
        app.add_subcommand("print", "Write the book's pages at their printed size to a PDF, one a sheet");
    print->add_option("book", o->book, "Book folder (with project.json)")->required();
    print->add_option("-o,--output", o->out, "The PDF to write")->required();
    print->add_option("--paper", o->paper, "The sheets: a4 (the default) or letter")
        ->check(OneOf({"a4", "letter"}, {}, "a4 or letter"));
    print->add_option("--data-set", o->dataSets,
                      "A data set's .xml (repeatable; default: every data set under BOOK/packaged)");
    return [o, print]() -> int {
        if (!print->parsed()) return kExitUsage;
        try {
            return Print(*o);
        } catch (const ContentError& e) {
            std::fprintf(stderr, "arbook book print: %s\n", e.what());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "arbook book print: %s\n", e.what());
        }
        return kExitBadInput;
    };
});

}  // namespace

}  // namespace arbook::cli
