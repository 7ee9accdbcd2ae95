// arbook targets eval SET: builds a data set from the set's pages, runs the OpenCV tracker on every
// still view (each as the first frame it sees) and over every sequence, runs the textbook pipeline
// on the same frames, and prints found, wrong finds and corner errors per condition.

#include "TargetsEval.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "Commands.h"
#include "OptionChecks.h"
#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/PageRating.h"
#include "platform/tracker/opencv/TextbookDetector.h"

namespace arbook::cli {

namespace {

namespace fs = std::filesystem;

// Filled in by CLI11 through AddTargetsEval and read by Run after parsing.
struct TargetsEvalOptions {
    std::string set;          // folder holding eval.json
    std::string jsonOut;      // per-view results as JSON lines, when set
    bool stillsOnly = false;  // skip the sequences
    bool ours = false;        // skip the textbook pipeline
    int every = 1;            // take every n-th still view
};

using Quad = std::array<cv::Point2f, 4>;

// A found page whose corners are off by more than this (mean, frame pixels) is placed wrongly.
constexpr double kMisplaced = 5.0;

// What is true of one view. The defaults describe an undisturbed picture: fully inside the frame,
// normal brightness, no blur, noise or cover. Sequence frames fill in just the page and its
// corners, as Tally::Add reads nothing else.
struct Case {
    std::string file, page, kind, name;  // page empty: no page in view
    bool coloured = false, sparse = false, lowTexture = false;
    // In the same corner order as Outcome::corners, since the two are compared index by index.
    Quad corners{};
    // area, inside and covered are fractions, tilt is in degrees and blur is a sigma in pixels;
    // InRange and the bands in Rows compare against these units.
    double area = 0, inside = 1, tilt = 0, covered = 0, brightness = 1, blur = 0, noise = 0;
};

// What one pipeline said about one frame. As constructed it means nothing found in no time, which
// is what the textbook side keeps under --ours-only.
struct Outcome {
    std::string found;  // page reported, empty when none
    Quad corners{};
    double ms = 0;
};

// Totals for one pipeline under one condition. `misplaced` is a part of `found`, not a group
// beside it; views that are neither found nor wrong are misses.
struct Tally {
    int views = 0, found = 0, wrong = 0, misplaced = 0;
    double errorSum = 0, worst = 0, ms = 0;
    // Time is added before the outcome is looked at, so misses count towards the mean time as
    // well.
    void Add(const Case& c, const Outcome& o) {
        ++views;
        ms += o.ms;
        if (o.found.empty()) return;
        // With no page in view `c.page` is empty, so any report at all lands here as wrong.
        if (o.found != c.page) {
            ++wrong;
            return;
        }
        ++found;
        double e = 0;
        // The mean distance over the four corners: 2, 4, 6 and 8 px give 5.0, which is not above
        // kMisplaced and so still counts as well placed.
        for (int i = 0; i < 4; ++i) e += cv::norm(o.corners[i] - c.corners[i]) / 4;
        errorSum += e;
        worst = std::max(worst, e);
        misplaced += e > kMisplaced;
    }
};

// Names the one limit that InRange leaves out; None applies them all.
enum class Param { None, Area, Tilt, Blur, Brightness, Noise, Covered, Inside };

// Within the ranges every page must be found in, except for `free`.
bool InRange(const Case& c, Param free = Param::None) {
    // Lifting one limit lets a band follow that quantity beyond its range while the others stay
    // within theirs. A view tilted by 50 degrees fails InRange(c) but can pass InRange(c,
    // Param::Tilt).
    return (free == Param::Area || c.area >= 0.10) && (free == Param::Tilt || c.tilt <= 40) &&
           (free == Param::Blur || c.blur <= 5) &&
           (free == Param::Brightness || (c.brightness >= 0.6 && c.brightness <= 1.25)) &&
           (free == Param::Noise || c.noise <= 7) && (free == Param::Covered || c.covered == 0) &&
           (free == Param::Inside || c.inside >= 0.999);
}

// A line of the results table: its label and the test that decides which views count in it.
struct Row {
    std::string label;
    std::function<bool(const Case&)> take;
};

// The order here is the print order, and Run keeps its tallies by the same positions. Rows overlap
// on purpose, so their view counts do not add up to the total.
std::vector<Row> Rows() {
    auto page = [](const Case& c) { return !c.page.empty(); };
    // Builds a row for one quantity, with its own limit lifted and the others kept. The bounds are
    // half open, lo included and hi not.
    auto band = [=](std::string label, Param p, double lo, double hi, double Case::*field) {
        return Row{std::move(label), [=](const Case& c) {
                       // The field is a pointer to a member, so one helper serves area, tilt, blur
                       // and the rest.
                       return page(c) && InRange(c, p) && c.*field >= lo && c.*field < hi;
                   }};
    };
    // Bounds such as 40.001 take in the round value despite the open end: a tilt of exactly 40
    // falls in the 20-40 band and not the next. The indented rows break down the in-range views by
    // kind of page.
    return {
        {"in range, printed pages", [=](const Case& c) { return page(c) && !c.coloured && InRange(c); }},
        {"in range, coloured-in pages", [=](const Case& c) { return page(c) && c.coloured && InRange(c); }},
        {"  photos",
         [=](const Case& c) { return page(c) && c.kind == "photo" && !c.lowTexture && InRange(c); }},
        {"  low-texture photo", [=](const Case& c) { return page(c) && c.lowTexture && InRange(c); }},
        {"  demo pages",
         [=](const Case& c) { return page(c) && c.kind == "demo" && !c.coloured && InRange(c); }},
        {"  line art, plain",
         [=](const Case& c) {
             // Sparse and coloured pages are kept out here because they have rows of their own.
             return page(c) && c.kind == "lineart" && !c.coloured && !c.sparse && InRange(c);
         }},
        {"  coloring page, coloured in",
         [=](const Case& c) { return page(c) && c.coloured && c.kind == "demo" && InRange(c); }},
        {"  line art, coloured in",
         [=](const Case& c) {
             // Sparse pages stay out even when coloured in; the sparse row takes them either way.
             return page(c) && c.coloured && c.kind == "lineart" && !c.sparse && InRange(c);
         }},
        {"  sparse line art", [=](const Case& c) { return page(c) && c.sparse && InRange(c); }},
        band("page 3-10% of the frame", Param::Area, 0.0, 0.10, &Case::area),
        band("page 10-20%", Param::Area, 0.10, 0.20, &Case::area),
        band("page 20-40%", Param::Area, 0.20, 0.40, &Case::area),
        band("page over 40%", Param::Area, 0.40, 2.0, &Case::area),
        band("tilt 0-20 deg", Param::Tilt, 0, 20, &Case::tilt),
        band("tilt 20-40 deg", Param::Tilt, 20, 40.001, &Case::tilt),
        band("tilt 40-60 deg", Param::Tilt, 40.001, 90, &Case::tilt),
        band("blur sigma 0-2 px", Param::Blur, 0, 2, &Case::blur),
        band("blur sigma 2-4 px", Param::Blur, 2, 4, &Case::blur),
        band("blur sigma 4-5 px", Param::Blur, 4, 5.001, &Case::blur),
        band("blur sigma 5-8 px", Param::Blur, 5.001, 99, &Case::blur),
        band("brightness 0.35-0.6", Param::Brightness, 0, 0.6, &Case::brightness),
        band("brightness 0.6-0.8", Param::Brightness, 0.6, 0.8, &Case::brightness),
        band("brightness 0.8-1.0", Param::Brightness, 0.8, 1.0, &Case::brightness),
        band("brightness 1.0-1.25", Param::Brightness, 1.0, 1.2501, &Case::brightness),
        band("noise sigma 0-3.5", Param::Noise, 0, 3.5, &Case::noise),
        band("noise sigma 3.5-7", Param::Noise, 3.5, 7.001, &Case::noise),
        band("covered by a hand 10-35%", Param::Covered, 0.001, 1, &Case::covered),
        band("partly outside the frame", Param::Inside, 0, 0.999, &Case::inside),
        {"no page in view", [](const Case& c) { return c.page.empty(); }},
    };
}

// Expects four [x, y] pairs. at() throws when one is missing, which ends the command with the
// message from the `targets` runner.
Quad ReadQuad(const nlohmann::json& j) {
    Quad q{};
    for (int i = 0; i < 4; ++i) q[i] = {j.at(i).at(0).get<float>(), j.at(i).at(1).get<float>()};
    return q;
}

// Takes the first four points without checking, so `v` must hold at least that many.
Quad ToQuad(const std::vector<cv::Point2f>& v) { return {v[0], v[1], v[2], v[3]}; }

Quad ToQuad(const std::array<Vec2, 4>& v) {
    Quad q{};
    for (int i = 0; i < 4; ++i) q[i] = {v[i].x, v[i].y};
    return q;
}

// steady_clock does not jump when the system time is changed, so the difference cannot come out
// negative.
double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// PrintRow repeats these column widths in its own formats, so a change to one needs the same
// change in the other.
void PrintHeader() {
    std::printf("%-32s %5s | %-44s | %-44s\n", "", "", "ours", "textbook");
    std::printf("%-32s %5s |", "condition", "views");
    for (int i = 0; i < 2; ++i)
        std::printf(" %6s %5s %5s %7s %7s %6s |", "found", "wrong", ">5px", "mean px", "worst", "ms");
    std::printf("\n");
}

void PrintRow(const std::string& label, const Tally& a, const Tally& b, bool pageless) {
    // A condition that no view met is left out, which also keeps the divisions below from dividing
    // by zero. Run adds each view to both tallies, so testing `a` is enough.
    if (a.views == 0) return;
    std::printf("%-32s %5d |", label.c_str(), a.views);
    for (const Tally* t : {&a, &b}) {
        // With no page to find, a share of found views means nothing, so a dash stands in its
        // place and the wrong count tells the result.
        if (pageless)
            std::printf(" %6s", "-");
        else
            std::printf(" %5.1f%%", 100.0 * t->found / t->views);
        std::printf(" %5d %5d", t->wrong, t->misplaced);
        // Mean and worst error exist only for views where the right page was found.
        if (t->found)
            std::printf(" %7.2f %7.2f", t->errorSum / t->found, t->worst);
        else
            std::printf(" %7s %7s", "-", "-");
        std::printf(" %6.1f |", t->ms / t->views);
    }
    std::printf("\n");
}

// Builds the data set and the textbook's features from the same images, measures the still views,
// then the sequences. An image that cannot be read ends the run, because leaving it out would
// change the figures without notice.
int Run(const TargetsEvalOptions& options) {
    const fs::path root = options.set;
    nlohmann::json doc;
    {
        std::ifstream in(root / "eval.json");
        // Tested before parsing so that a missing file is reported by its path and not as a JSON
        // error.
        if (!in) {
            std::fprintf(stderr, "arbook targets eval: %s cannot be read\n", (root / "eval.json").c_str());
            return kExitBadInput;
        }
        try {
            doc = nlohmann::json::parse(in);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "arbook targets eval: %s: %s\n", (root / "eval.json").c_str(), e.what());
            return kExitBadInput;
        }
    }
    const auto& cam = doc.at("camera");
    // One camera serves all the still views and sequences of the set.
    CameraIntrinsics k;
    k.width = cam.at("width").get<int>();
    k.height = cam.at("height").get<int>();
    k.fx = cam.at("fx").get<double>();
    k.fy = cam.at("fy").get<double>();
    k.cx = cam.at("cx").get<double>();
    k.cy = cam.at("cy").get<double>();

    // The book: our data set and the textbook's page features, from the same images.
    TrackerDataSet set;
    // The saved file takes its name from this, and the tracker is given "EvalBook.xml" below, so
    // the two must match.
    set.set_name("EvalBook");
    TextbookDetector textbook;
    // The textbook reports a page as a number, which indexes this list. Each loop pass therefore
    // adds to both, and a page skipped in one alone would shift all later names.
    std::vector<std::string> names;
    std::map<std::string, nlohmann::json> pageInfo;
    std::printf("pages of %s (seed %s):\n", options.set.c_str(),
                doc.value("seed", nlohmann::json()).dump().c_str());
    for (auto& p : doc.at("pages")) {
        std::string name = p.at("name").get<std::string>();
        cv::Mat image = cv::imread((root / p.at("file").get<std::string>()).string(), cv::IMREAD_COLOR);
        if (image.empty()) {
            std::fprintf(stderr, "arbook targets eval: %s cannot be read as an image\n",
                         (root / p.at("file").get<std::string>()).c_str());
            return kExitBadInput;
        }
        // The id is the page's position in the set. All pages get the same width of 0.2; the
        // errors printed later are in frame pixels, not in that unit.
        set.targets().push_back(PageFeatures::BuildTarget(image, name, std::to_string(names.size()), 0.2f));
        auto q = PageRating::Of(set.targets().back());
        std::printf(
            "  %-22s %-8s %-6s %d stars  %4d features, spread %.2f, repeated %.2f, contrast %.0f  %s\n",
            name.c_str(), p.at("kind").get<std::string>().c_str(),
            TrackerDataSet::ChannelName(set.targets().back().info.channel), q.stars, q.features, q.spread,
            q.repeated, q.contrast, q.reason.c_str());
        textbook.Add(image);
        names.push_back(name);
        // Kept for the `sparse` and `lowTexture` marks, which stand on the page's entry and not on
        // its views.
        pageInfo[name] = p;
    }
    // The process id in the folder's name keeps runs at the same time apart.
    fs::path dataDir = fs::temp_directory_path() / ("arbook_eval_" + std::to_string(::getpid()));
    // The tracker takes a data set by its path, so the one just built goes through a temporary
    // folder.
    set.Save(dataDir.string());
    OpenCvImageTracker tracker;
    tracker.AddTrackerData((dataDir / "EvalBook.xml").string());
    bool loaded = tracker.LoadTrackerData();
    // Removed before the result is looked at, so the folder goes away after a failed load too.
    fs::remove_all(dataDir);
    if (!loaded) return kExitBadInput;

    // Our tracker and (unless only ours runs) the textbook pipeline on the same frame, each timed.
    auto RunBoth = [&](const CameraFrame& frame) {
        Outcome a, b;
        auto t0 = std::chrono::steady_clock::now();
        TrackingState state = tracker.ProcessFrame(frame);
        // Read straight after ProcessFrame, so copying the name and corners is not part of the
        // time.
        a.ms = Ms(t0);
        const Trackable& t = state.trackingResult().trackable();
        if (t.IsValid()) a.found = t.name(), a.corners = ToQuad(t.imageCorners());
        if (!options.ours) {
            t0 = std::chrono::steady_clock::now();
            // The conversion to grey happens after the clock is restarted, so it counts in the
            // textbook's time.
            auto r = textbook.Detect(PageFeatures::ToGray(frame.image));
            b.ms = Ms(t0);
            // A negative number means that no page was recognised; `b` then keeps its empty name
            // but has its time.
            if (r.page >= 0)
                b.found = names[r.page], b.corners = ToQuad(textbook.Corners(r.page, r.homography));
        }
        return std::pair{a, b};
    };

    std::ofstream perView;
    // Without --views-json the stream stays closed, and the loop below checks that before writing.
    if (!options.jsonOut.empty()) perView.open(options.jsonOut);

    auto rows = Rows();
    // One tally per row for each pipeline, at the same positions as `rows`.
    std::vector<Tally> ours(rows.size()), theirs(rows.size());
    int viewCount = 0;
    for (auto& v : doc.at("views")) {
        // Skipped views are counted too: with --every 3, views 0, 3, 6 and so on are taken. The
        // max keeps the remainder from being taken by zero.
        if (viewCount++ % std::max(1, options.every) != 0) continue;
        Case c;
        c.file = v.at("file").get<std::string>();
        // A null page means none is in view. Name and corners then stay empty, which Tally::Add
        // and the last row of the table rely on.
        if (!v.at("page").is_null()) {
            c.page = v.at("page").get<std::string>();
            c.kind = v.at("kind").get<std::string>();
            c.coloured = v.at("coloured").get<bool>();
            c.corners = ReadQuad(v.at("corners"));
            c.area = v.at("area").get<double>();
            c.inside = v.at("inside").get<double>();
            c.tilt = v.at("tilt").get<double>();
            c.covered = v.at("covered").get<double>();
            // A page name that is not in the set's list would yield a null entry here, on which
            // value() throws.
            c.sparse = pageInfo[c.page].value("sparse", false);
            c.lowTexture = pageInfo[c.page].value("lowTexture", false);
        }
        // Read for all views, since a picture without a page can be dark, blurred or noisy as
        // well.
        c.brightness = v.at("brightness").get<double>();
        c.blur = v.at("blur").get<double>();
        c.noise = v.at("noise").get<double>();
        CameraFrame frame;
        frame.image = cv::imread((root / c.file).string(), cv::IMREAD_COLOR);
        frame.intrinsics = k;
        frame.index = viewCount;
        if (frame.image.empty()) {
            std::fprintf(stderr, "arbook targets eval: %s cannot be read as an image\n",
                         (root / c.file).c_str());
            return kExitBadInput;
        }

        // Each view is the first frame the tracker sees.
        tracker.Stop();
        tracker.Start(TrackerType::ImageTarget);
        const auto [a, b] = RunBoth(frame);

        // Both pipelines are tallied for the same view together, so their columns always cover the
        // same views.
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].take(c)) ours[i].Add(c, a), theirs[i].Add(c, b);
        if (perView.is_open()) {
            // A tally holding one view: its errorSum is then that view's mean corner error, worked
            // out as in the table. The error is written as -1 when the right page was not found.
            Tally ta, tb;
            ta.Add(c, a);
            tb.Add(c, b);
            perView << nlohmann::json{{"file", c.file},      {"page", c.page},
                                      {"ours", a.found},     {"oursError", ta.found ? ta.errorSum : -1},
                                      {"textbook", b.found}, {"textbookError", tb.found ? tb.errorSum : -1}}
                           .dump()
                    << "\n";
        }
    }
    std::printf(
        "\nstill views (each the first frame the tracker sees); wrong: another page or a page where there is "
        "none;\n"
        ">5px: found with a mean corner error over 5 px\n");
    PrintHeader();
    for (size_t i = 0; i < rows.size(); ++i)
        PrintRow(rows[i].label, ours[i], theirs[i], rows[i].label == "no page in view");

    // A set without sequences is complete after the still views and is no error.
    if (options.stillsOnly || !doc.contains("sequences")) return kExitOk;
    double fps = doc.value("fps", 30.0);
    std::printf(
        "\nsequences at %.0f fps: tracked share of frames, lost events per second, corner error (ours: the "
        "tracker;\n"
        "textbook: recognition on every frame)\n",
        fps);
    std::printf("%-34s %6s | %7s %7s %7s %7s | %7s %7s %7s %7s\n", "sequence", "frames", "tracked", "lost/s",
                "mean px", "worst", "found", "lost/s", "mean px", "worst");
    for (auto& s : doc.at("sequences")) {
        std::string page = s.at("page").get<std::string>();
        tracker.Stop();
        // Restarted once per sequence and not for each frame, so the tracker can follow the page
        // from one frame to the next, unlike in the still views.
        tracker.Start(TrackerType::ImageTarget);
        Tally ta, tb;
        // These count losses, not missed frames; wasA and wasB hold whether the previous frame had
        // the page.
        int lostA = 0, lostB = 0;
        bool wasA = false, wasB = false;
        int n = 0;
        for (auto& f : s.at("frames")) {
            Case c;
            c.page = page;
            c.corners = ReadQuad(f.at("corners"));
            CameraFrame frame;
            frame.image = cv::imread((root / f.at("file").get<std::string>()).string(), cv::IMREAD_COLOR);
            frame.intrinsics = k;
            frame.index = n++;
            if (frame.image.empty()) {
                std::fprintf(stderr, "arbook targets eval: %s cannot be read as an image\n",
                             f.at("file").get<std::string>().c_str());
                return kExitBadInput;
            }
            const auto [a, b] = RunBoth(frame);
            ta.Add(c, a);
            tb.Add(c, b);
            // Reporting another page is the same as not having this one.
            bool isA = a.found == page, isB = b.found == page;
            // Adds one when the page was there in the last frame and is gone in this one. Found,
            // found, missed, missed, found, missed gives 2; at 30 fps those six frames last 0.2 s,
            // so 10 losses per second.
            lostA += wasA && !isA;
            lostB += wasB && !isB;
            wasA = isA, wasB = isB;
        }
        double seconds = n / fps;
        // Gives -1 when nothing was found, since a mean of 0 would read as perfect placement.
        auto mean = [](const Tally& t) { return t.found ? t.errorSum / t.found : -1.0; };
        std::printf(
            "%-34s %6d | %6.1f%% %7.2f %7.2f %7.2f | %6.1f%% %7.2f %7.2f %7.2f   ms/frame %.2f vs %.2f\n",
            s.at("name").get<std::string>().c_str(), n, 100.0 * ta.found / n, lostA / seconds, mean(ta),
            ta.worst, 100.0 * tb.found / n, lostB / seconds, mean(tb), tb.worst, ta.ms / n, tb.ms / n);
    }
    return kExitOk;
}

}  // namespace

// CLI11 writes into these fields when it parses, after this function has returned; the shared
// pointer in the runner keeps them in place until then.
std::function<std::optional<int>()> AddTargetsEval(CLI::App& targets) {
    auto o = std::make_shared<TargetsEvalOptions>();
    auto* eval = targets.add_subcommand(
        "eval", "Measure recognition and tracking on an evaluation set beside the textbook pipeline");
    eval->add_option("set", o->set, "Folder of the set (scripts/make_tracker_eval.sh writes one)")
        ->required();
    eval->add_option("--views-json", o->jsonOut, "Write each view's result as a JSON line to this file");
    eval->add_flag("--stills-only", o->stillsOnly, "Skip the sequences");
    eval->add_flag("--ours-only", o->ours, "Skip the textbook pipeline (quicker)");
    eval->add_option("--every", o->every, "Take every n-th still view (quicker)")->check(AboveZero());
    return [o, eval]() -> std::optional<int> {
        // Lets the `targets` runner go on to the other subcommands when this one was not given.
        if (!eval->parsed()) return std::nullopt;
        return Run(*o);
    };
}

}  // namespace arbook::cli
