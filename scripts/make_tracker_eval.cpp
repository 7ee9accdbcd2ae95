// Generates an evaluation set for the page tracker from a seed, independently of the tracker's
// own code: page images (photos from opencv-doc's sample data, the demo book's pages, coloring
// line art with coloured-in versions), camera-like still views with the true page corners, frames
// that show no known page, and short sequences (a page held still, covered by a hand, sliding
// half out of the frame).
//   make_tracker_eval SEED OPENCV_DATA_DIR DEMO_ASSETS_DIR OUTPUT_DIR
// DEMO_ASSETS_DIR holds pages/*.png and, for coloring pages, coloring/<page>-colored*.jpg.
// Writes OUTPUT_DIR/eval.json (described at WriteJson), pages/, coloured/, views/, sequences/.
// The recipe's ranges are fixed; the seed chooses the book's photos, draws the line art and
// every view, so two seeds give two different sets of the same kind.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kFovDegrees = 62;  // horizontal, a phone's main camera
constexpr int kPageViews = 900;
constexpr int kEmptyViews = 150;
constexpr int kBookPhotos = 7;        // well-textured photos in the book
constexpr int kLowTexturePhotos = 1;  // and a photo with little texture
constexpr int kLineArtPages = 5;      // two of them sparse
constexpr int kStrangerLineArt = 3;   // line art that is not in the book, for the empty frames
constexpr double kSequenceFps = 30;

// Picture pages a book could print; the seed picks the book's from these, the rest become other
// printed matter lying around. Photos of the same scene as a pool photo never serve as clutter.
const char* kTexturedPool[] = {"baboon.jpg",      "fruits.jpg",  "starry_night.jpg", "building.jpg",
                               "home.jpg",        "messi5.jpg",  "butterfly.jpg",    "squirrel_cls.jpg",
                               "graf1.png",       "leuvenA.jpg", "aero1.jpg",        "board.jpg",
                               "rubberwhale1.png"};
const char* kLowTexturePool[] = {"HappyFish.jpg", "chicky_512.png", "smarties.png", "apple.jpg",
                                 "orange.jpg"};
// Rooms, desks and printed matter for backgrounds and empty frames.
const char* kClutter[] = {"stuff.jpg",        "Blender_Suzanne1.jpg", "aloeL.jpg",
                          "pca_test1.jpg",    "ela_original.jpg",     "licenseplate_motion.jpg",
                          "basketball1.png",  "text_defocus.jpg",     "cards.png",
                          "ml.png",           "left01.jpg",           "sudoku.png",
                          "box_in_scene.png", "imageTextN.png",       "text_motion.jpg",
                          "detect_blob.png",  "LinuxLogo.jpg",        "opencv-logo.png",
                          "notes.png"};

struct Page {
    std::string name;
    std::string kind;               // photo, demo, lineart
    cv::Mat image;                  // BGR, what the data set is built from
    std::vector<cv::Mat> coloured;  // coloured-in versions (line art)
    bool sparse = false;
    bool lowTexture = false;
};

struct Camera {
    double f, cx, cy;
    cv::Matx33d K() const { return {f, 0, cx, 0, f, cy, 0, 0, 1}; }
};

cv::Mat LoadBgr(const std::string& path) {
    cv::Mat m = cv::imread(path, cv::IMREAD_UNCHANGED);
    if (m.empty()) return m;
    if (m.channels() == 1) cv::cvtColor(m, m, cv::COLOR_GRAY2BGR);
    if (m.channels() == 4) {  // onto white paper
        cv::Mat out(m.size(), CV_8UC3);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x) {
                auto p = m.at<cv::Vec4b>(y, x);
                double a = p[3] / 255.0;
                for (int c = 0; c < 3; ++c)
                    out.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(p[c] * a + 255 * (1 - a));
            }
        m = out;
    }
    if (m.depth() != CV_8U) m.convertTo(m, CV_8U, 1.0 / 256);
    return m;
}

double Uniform(cv::RNG& rng, double a, double b) { return a + (b - a) * rng.uniform(0.0, 1.0); }
double LogUniform(cv::RNG& rng, double a, double b) {
    return std::exp(Uniform(rng, std::log(a), std::log(b)));
}

// ---- line art: a coloring page of big outlined shapes, and children's colouring of it ----

void Star(cv::Mat& img, cv::Point2d c, double r, int points, double rot, int t) {
    std::vector<cv::Point> p;
    for (int i = 0; i < 2 * points; ++i) {
        double a = rot + i * CV_PI / points, rr = i % 2 ? r * 0.45 : r;
        p.emplace_back(int(c.x + rr * std::cos(a)), int(c.y + rr * std::sin(a)));
    }
    cv::polylines(img, p, true, cv::Scalar::all(0), t, cv::LINE_AA);
}

void Shape(cv::Mat& img, cv::RNG& rng, int t) {
    cv::Point2d c(Uniform(rng, 80, img.cols - 80), Uniform(rng, 80, img.rows - 80));
    double r = Uniform(rng, 70, 190);
    const cv::Scalar ink = cv::Scalar::all(0);
    switch (rng.uniform(0, 8)) {
        case 0: {  // sun
            cv::circle(img, c, int(r * 0.5), ink, t, cv::LINE_AA);
            for (int i = 0; i < 10; ++i) {
                double a = i * CV_PI / 5;
                cv::line(img, c + cv::Point2d(std::cos(a), std::sin(a)) * r * 0.65,
                         c + cv::Point2d(std::cos(a), std::sin(a)) * r, ink, t, cv::LINE_AA);
            }
            break;
        }
        case 1: {  // house
            double w = r, h = r * 0.8;
            cv::rectangle(img, cv::Point(int(c.x - w / 2), int(c.y)),
                          cv::Point(int(c.x + w / 2), int(c.y + h)), ink, t, cv::LINE_AA);
            std::vector<cv::Point> roof{{int(c.x - w / 2 - 10), int(c.y)},
                                        {int(c.x), int(c.y - h * 0.7)},
                                        {int(c.x + w / 2 + 10), int(c.y)}};
            cv::polylines(img, roof, true, ink, t, cv::LINE_AA);
            cv::rectangle(img, cv::Point(int(c.x - w * 0.1), int(c.y + h * 0.45)),
                          cv::Point(int(c.x + w * 0.12), int(c.y + h)), ink, t);
            cv::rectangle(img, cv::Point(int(c.x - w * 0.38), int(c.y + h * 0.15)),
                          cv::Point(int(c.x - w * 0.2), int(c.y + h * 0.35)), ink, t);
            break;
        }
        case 2: {  // flower
            int petals = rng.uniform(5, 9);
            for (int i = 0; i < petals; ++i) {
                double a = i * 2 * CV_PI / petals;
                cv::ellipse(img, c + cv::Point2d(std::cos(a), std::sin(a)) * r * 0.45,
                            cv::Size(int(r * 0.3), int(r * 0.15)), a * 180 / CV_PI, 0, 360, ink, t,
                            cv::LINE_AA);
            }
            cv::circle(img, c, int(r * 0.18), ink, t, cv::LINE_AA);
            cv::line(img, c + cv::Point2d(0, r * 0.75), c + cv::Point2d(rng.uniform(-20, 20), r * 1.6), ink,
                     t, cv::LINE_AA);
            break;
        }
        case 3: {  // fish
            cv::ellipse(img, c, cv::Size(int(r * 0.6), int(r * 0.32)), 0, 0, 360, ink, t, cv::LINE_AA);
            std::vector<cv::Point> tail{{int(c.x + r * 0.55), int(c.y)},
                                        {int(c.x + r * 0.95), int(c.y - r * 0.3)},
                                        {int(c.x + r * 0.95), int(c.y + r * 0.3)}};
            cv::polylines(img, tail, true, ink, t, cv::LINE_AA);
            cv::circle(img, c + cv::Point2d(-r * 0.35, -r * 0.06), std::max(3, int(r * 0.06)), ink, -1,
                       cv::LINE_AA);
            cv::ellipse(img, c, cv::Size(int(r * 0.25), int(r * 0.32)), 0, -60, 60, ink, t, cv::LINE_AA);
            break;
        }
        case 4:
            Star(img, c, r * 0.7, rng.uniform(5, 7), Uniform(rng, 0, CV_PI), t);
            break;
        case 5: {  // tree
            cv::rectangle(img, cv::Point(int(c.x - r * 0.12), int(c.y + r * 0.2)),
                          cv::Point(int(c.x + r * 0.12), int(c.y + r)), ink, t);
            for (int i = 0; i < 5; ++i) {
                double a = -CV_PI / 2 + (i - 2) * 0.6;
                cv::circle(img, c + cv::Point2d(std::cos(a), std::sin(a)) * r * 0.35, int(r * 0.35), ink, t,
                           cv::LINE_AA);
            }
            break;
        }
        case 6: {  // balloon with string
            cv::ellipse(img, c, cv::Size(int(r * 0.4), int(r * 0.5)), 0, 0, 360, ink, t, cv::LINE_AA);
            std::vector<cv::Point> s;
            for (int i = 0; i <= 20; ++i)
                s.emplace_back(int(c.x + 10 * std::sin(i * 0.6)), int(c.y + r * 0.5 + i * r * 0.05));
            cv::polylines(img, s, false, ink, std::max(2, t - 1), cv::LINE_AA);
            break;
        }
        default: {  // butterfly
            for (int side : {-1, 1}) {
                cv::ellipse(img, c + cv::Point2d(side * r * 0.35, -r * 0.15),
                            cv::Size(int(r * 0.35), int(r * 0.25)), side * 30, 0, 360, ink, t, cv::LINE_AA);
                cv::ellipse(img, c + cv::Point2d(side * r * 0.28, r * 0.25),
                            cv::Size(int(r * 0.22), int(r * 0.18)), -side * 30, 0, 360, ink, t, cv::LINE_AA);
            }
            cv::ellipse(img, c, cv::Size(int(r * 0.07), int(r * 0.45)), 0, 0, 360, ink, t, cv::LINE_AA);
        }
    }
}

cv::Mat LineArt(cv::RNG& rng, bool sparse) {
    cv::Mat img(800, 600, CV_8UC3, cv::Scalar::all(255));
    int t = rng.uniform(3, 7);
    int shapes = sparse ? rng.uniform(2, 4) : rng.uniform(5, 9);
    if (!sparse) {  // ground and a cloud or two
        std::vector<cv::Point> hill;
        double y0 = Uniform(rng, 600, 700), amp = Uniform(rng, 15, 50), ph = Uniform(rng, 0, 6);
        for (int x = 0; x <= img.cols; x += 10) hill.emplace_back(x, int(y0 + amp * std::sin(x / 90.0 + ph)));
        cv::polylines(img, hill, false, cv::Scalar::all(0), t, cv::LINE_AA);
    }
    for (int i = 0; i < shapes; ++i) Shape(img, rng, t);
    cv::rectangle(img, cv::Point(12, 12), cv::Point(img.cols - 13, img.rows - 13), cv::Scalar::all(0), t,
                  cv::LINE_AA);
    return img;
}

// Crayon and marker colouring: regions between the lines filled (or not) with a colour, with
// strokes, paper showing through and colour over the lines; the printed ink stays black.
cv::Mat ColourIn(const cv::Mat& lineArt, cv::RNG& rng) {
    static const cv::Vec3b kPalette[] = {{40, 40, 220},   {30, 140, 250},  {40, 220, 250},  {60, 180, 60},
                                         {200, 120, 40},  {160, 60, 140},  {180, 140, 250}, {40, 90, 140},
                                         {230, 200, 120}, {120, 220, 160}, {20, 20, 160},   {90, 60, 30}};
    cv::Mat gray, open;
    cv::cvtColor(lineArt, gray, cv::COLOR_BGR2GRAY);
    cv::threshold(gray, open, 160, 255, cv::THRESH_BINARY);
    cv::Mat labels;
    int n = cv::connectedComponents(open, labels, 4);
    cv::Mat layer(lineArt.size(), CV_32FC3, cv::Scalar::all(1.0));
    bool marker = rng.uniform(0, 3) == 0;
    double strokeAngle = Uniform(rng, 0, CV_PI);
    for (int l = 1; l < n; ++l) {
        cv::Mat mask = labels == l;
        int area = cv::countNonZero(mask);
        if (area < 150) continue;
        bool background = area > lineArt.total() / 4;
        if (rng.uniform(0.0, 1.0) > (background ? 0.45 : 0.85)) continue;
        cv::Vec3b c = kPalette[rng.uniform(0, int(std::size(kPalette)))];
        // Colour strays over the lines now and then.
        if (rng.uniform(0, 3) == 0)
            cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(9, 9)));
        cv::Mat strokes(lineArt.size(), CV_32F, cv::Scalar(marker ? 0.95 : 0.75));
        cv::Point2d d(std::cos(strokeAngle), std::sin(strokeAngle));
        for (int s = 0; s < area / 60; ++s) {
            cv::Point2d p(rng.uniform(0, lineArt.cols), rng.uniform(0, lineArt.rows));
            double len = Uniform(rng, 20, 70);
            cv::line(strokes, p - d * len, p + d * len, cv::Scalar(Uniform(rng, marker ? 0.85 : 0.5, 1.0)),
                     rng.uniform(2, 6), cv::LINE_AA);
        }
        if (!marker) {  // paper grain shows through crayon
            cv::Mat grain(lineArt.size(), CV_32F);
            rng.fill(grain, cv::RNG::UNIFORM, 0.0, 1.0);
            cv::GaussianBlur(grain, grain, cv::Size(0, 0), 0.8);
            strokes = strokes.mul(0.7 + 0.6 * grain);
        }
        cv::min(strokes, 1.0, strokes);
        for (int y = 0; y < layer.rows; ++y) {
            const uchar* m = mask.ptr(y);
            const float* s = strokes.ptr<float>(y);
            cv::Vec3f* o = layer.ptr<cv::Vec3f>(y);
            for (int x = 0; x < layer.cols; ++x)
                if (m[x])
                    for (int k = 0; k < 3; ++k) o[x][k] = float(1.0 - s[x] * (1.0 - c[k] / 255.0));
        }
    }
    cv::Mat art, out;
    lineArt.convertTo(art, CV_32FC3, 1.0 / 255);
    out = art.mul(layer);
    out.convertTo(out, CV_8UC3, 255);
    return out;
}

// ---- scenes ----

cv::Mat Fit(const cv::Mat& image, cv::Size size, cv::RNG& rng) {
    // A random crop of the image with the frame's aspect, scaled to the frame.
    double aspect = double(size.width) / size.height;
    int w = image.cols, h = int(w / aspect);
    if (h > image.rows) h = image.rows, w = int(h * aspect);
    double s = Uniform(rng, 0.6, 1.0);
    w = std::max(8, int(w * s)), h = std::max(8, int(h * s));
    cv::Rect r(rng.uniform(0, image.cols - w + 1), rng.uniform(0, image.rows - h + 1), w, h);
    cv::Mat out;
    cv::resize(image(r), out, size, 0, 0, cv::INTER_AREA);
    return out;
}

cv::Mat Desk(cv::RNG& rng) {
    cv::Mat base(kHeight, kWidth, CV_32FC3);
    cv::Vec3f tone = rng.uniform(0, 2)
                         ? cv::Vec3f(60, 100, 150)
                         : cv::Vec3f(Uniform(rng, 80, 200), Uniform(rng, 80, 200), Uniform(rng, 80, 200));
    cv::Mat grain(kHeight / 8, kWidth / 2, CV_32F);
    rng.fill(grain, cv::RNG::NORMAL, 0, 1);
    cv::resize(grain, grain, base.size(), 0, 0, cv::INTER_CUBIC);
    cv::GaussianBlur(grain, grain, cv::Size(0, 0), 3, 0.5);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float g = grain.at<float>(y, x), ring = float(std::sin(y * 0.05 + g * 2.0));
            base.at<cv::Vec3f>(y, x) = tone * (0.85f + 0.1f * ring + 0.05f * g);
        }
    cv::Mat out;
    base.convertTo(out, CV_8UC3);
    return out;
}

cv::Mat Plain(cv::RNG& rng) {
    cv::Mat out(kHeight, kWidth, CV_8UC3);
    cv::Vec3d a(rng.uniform(20, 230), rng.uniform(20, 230), rng.uniform(20, 230));
    cv::Vec3d b = a * Uniform(rng, 0.6, 1.1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            double t = (x + y) / double(kWidth + kHeight);
            for (int c = 0; c < 3; ++c)
                out.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(a[c] * (1 - t) + b[c] * t);
        }
    return out;
}

struct Pose {
    cv::Matx33d R;
    cv::Vec3d t;
};

cv::Matx33d AxisAngle(cv::Vec3d axis, double angle) {
    cv::Matx33d R;
    cv::Rodrigues(axis * (angle / cv::norm(axis)), R);
    return R;
}

// Page pixels -> frame pixels for a page of `size` at `pose`; the page is one unit on its longer
// side, centred on the pose's origin.
cv::Matx33d Homography(const Camera& cam, const Pose& pose, cv::Size size) {
    double s = 1.0 / std::max(size.width, size.height);
    cv::Matx33d A(s, 0, -s * size.width / 2, 0, s, -s * size.height / 2, 0, 0, 1);
    cv::Matx33d P(pose.R(0, 0), pose.R(0, 1), pose.t[0], pose.R(1, 0), pose.R(1, 1), pose.t[1], pose.R(2, 0),
                  pose.R(2, 1), pose.t[2]);
    return cam.K() * P * A;
}

std::vector<cv::Point2f> Corners(const cv::Matx33d& H, cv::Size size, double margin = 0) {
    float m = float(margin * std::max(size.width, size.height));
    std::vector<cv::Point2f> in{{-0.5f - m, -0.5f - m},
                                {size.width - 0.5f + m, -0.5f - m},
                                {size.width - 0.5f + m, size.height - 0.5f + m},
                                {-0.5f - m, size.height - 0.5f + m}},
        out;
    cv::perspectiveTransform(in, out, cv::Matx33f(H));
    return out;
}

double InsideShare(const std::vector<cv::Point2f>& quad) {
    std::vector<cv::Point2f> frame{
        {0, 0}, {float(kWidth), 0}, {float(kWidth), float(kHeight)}, {0, float(kHeight)}},
        clipped;
    double area = cv::contourArea(quad);
    if (area <= 0) return 0;
    return cv::intersectConvexConvex(quad, frame, clipped) / area;
}

struct Placement {
    Pose pose;
    double area = 0;    // of the page quad, as a share of the frame
    double inside = 1;  // share of the page inside the frame
    double tilt = 0, roll = 0;
};

// A pose whose page quad covers about `area` of the frame, tilted by `tilt` degrees about a random
// axis in the page plane and turned by a random roll; `inside` is the share of the page that must
// lie inside the frame (1: all of it).
std::optional<Placement> Place(cv::RNG& rng, const Camera& cam, cv::Size size, double area, double tilt,
                               double inside) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        double phi = Uniform(rng, 0, 2 * CV_PI), roll = Uniform(rng, -180, 180);
        Pose pose;
        pose.R = AxisAngle({std::cos(phi), std::sin(phi), 0}, tilt * CV_PI / 180) *
                 AxisAngle({0, 0, 1}, roll * CV_PI / 180);
        double aspect = double(std::min(size.width, size.height)) / std::max(size.width, size.height);
        double z = cam.f * std::sqrt(aspect * std::cos(tilt * CV_PI / 180) / (area * kWidth * kHeight));
        pose.t = {0, 0, z};
        for (int k = 0; k < 3; ++k) {  // perspective makes the first guess a little off
            double a = cv::contourArea(Corners(Homography(cam, pose, size), size)) / (kWidth * kHeight);
            pose.t *= std::sqrt(a / area);
        }
        // Slide the page across the view, keeping its distance along the optical axis.
        double u = Uniform(rng, -0.5, 0.5) * kWidth * (inside < 1 ? 1.6 : 1.0),
               v = Uniform(rng, -0.5, 0.5) * kHeight * (inside < 1 ? 1.6 : 1.0);
        pose.t[0] = u * pose.t[2] / cam.f;
        pose.t[1] = v * pose.t[2] / cam.f;
        auto quad = Corners(Homography(cam, pose, size), size);
        double in = InsideShare(quad);
        bool ok = inside >= 1 ? std::all_of(quad.begin(), quad.end(),
                                            [](cv::Point2f p) {
                                                return p.x >= 2 && p.y >= 2 && p.x <= kWidth - 3 &&
                                                       p.y <= kHeight - 3;
                                            })
                              : std::abs(in - inside) < 0.05;
        if (!ok) continue;
        Placement p;
        p.pose = pose;
        p.area = cv::contourArea(quad) / (kWidth * kHeight);
        p.inside = in;
        p.tilt = tilt;
        p.roll = roll;
        return p;
    }
    return std::nullopt;
}

// Draws `image` at homography H (image pixels -> frame pixels) into `frame` (CV_32FC3), with
// antialiased edges; the image is first shrunk to about the size it appears, as a lens would.
void Paint(cv::Mat& frame, const cv::Mat& image, const cv::Matx33d& H, cv::Mat* coverage = nullptr) {
    auto q = Corners(H, image.size());
    double scale = 0;
    for (int i = 0; i < 4; ++i) {
        double edge = cv::norm(q[i] - q[(i + 1) % 4]), own = i % 2 == 0 ? image.cols : image.rows;
        scale = std::max(scale, edge / own);
    }
    double k = std::min(1.0, scale * 1.25);
    cv::Mat src = image;
    cv::Matx33d h = H;
    if (k < 0.95) {
        cv::resize(image, src, cv::Size(), k, k, cv::INTER_AREA);
        double kx = double(src.cols) / image.cols, ky = double(src.rows) / image.rows;
        cv::Matx33d S(kx, 0, 0.5 * kx - 0.5, 0, ky, 0.5 * ky - 0.5, 0, 0, 1);
        h = H * S.inv();
    }
    cv::Mat srcF, warped, mask;
    src.convertTo(srcF, CV_32FC3);
    cv::warpPerspective(srcF, warped, h, frame.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    cv::warpPerspective(cv::Mat(src.size(), CV_32F, cv::Scalar(1)), mask, h, frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    for (int y = 0; y < frame.rows; ++y) {
        cv::Vec3f* f = frame.ptr<cv::Vec3f>(y);
        const cv::Vec3f* w = warped.ptr<cv::Vec3f>(y);
        const float* m = mask.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x) f[x] = f[x] * (1 - m[x]) + w[x];
    }
    if (coverage) *coverage = mask;
}

// A hand: palm and fingers in a skin tone, reaching along `in` from `palm`.
struct HandPose {
    cv::Point2f palm, in;
    double size = 0;
    double fingers[4] = {};  // lengths, share of `size`
    cv::Vec3f tone;
};

HandPose RandomHand(cv::RNG& rng, cv::Point2f palm, cv::Point2f in, double size) {
    static const cv::Vec3f kSkin[] = {
        {150, 180, 230}, {110, 150, 205}, {80, 110, 160}, {50, 75, 120}, {170, 195, 240}};
    HandPose h;
    h.palm = palm, h.in = in, h.size = size;
    for (double& f : h.fingers) f = Uniform(rng, 0.55, 0.85);
    h.tone = kSkin[rng.uniform(0, int(std::size(kSkin)))];
    return h;
}

// Draws the hand into `frame` (CV_32FC3); returns the share of `pageMask`'s page it covers, or
// only measures it when `draw` is false.
double DrawHand(cv::Mat& frame, const cv::Mat& pageMask, const HandPose& h, bool draw = true) {
    const double size = h.size;
    cv::Mat hand = cv::Mat::zeros(frame.size(), CV_8U);
    double angle = std::atan2(h.in.y, h.in.x) * 180 / CV_PI;
    cv::ellipse(hand, h.palm, cv::Size(int(size * 0.55), int(size * 0.45)), angle, 0, 360, cv::Scalar(255),
                -1, cv::LINE_AA);
    cv::Point2f side(-h.in.y, h.in.x);
    for (int f = 0; f < 4; ++f) {
        cv::Point2f base = h.palm + h.in * float(size * 0.4) + side * float(size * (f - 1.5) * 0.22);
        cv::line(hand, base, base + h.in * float(size * h.fingers[f]), cv::Scalar(255),
                 std::max(4, int(size * 0.17)), cv::LINE_AA);
    }
    cv::Point2f thumb = h.palm + side * float(size * 0.5);
    cv::line(hand, thumb, thumb + (h.in + side) * float(size * 0.35), cv::Scalar(255),
             std::max(4, int(size * 0.19)), cv::LINE_AA);
    // The arm, back out of the view.
    cv::line(hand, h.palm, h.palm - h.in * float(size * 4), cv::Scalar(255), std::max(6, int(size * 0.6)),
             cv::LINE_AA);
    cv::Mat hf;
    hand.convertTo(hf, CV_32F, 1.0 / 255);
    double covered = cv::sum(hf.mul(pageMask))[0] / std::max(1.0, cv::sum(pageMask)[0]);
    if (!draw) return covered;
    for (int y = 0; y < frame.rows; ++y) {
        cv::Vec3f* f = frame.ptr<cv::Vec3f>(y);
        const float* m = hf.ptr<float>(y);
        for (int x = 0; x < frame.cols; ++x) {
            if (m[x] <= 0) continue;
            cv::Point2f d = cv::Point2f(float(x), float(y)) - h.palm;
            float shade = float(0.85 + 0.15 * std::cos(d.dot(side) / (size + 1) * 2.0));
            f[x] = f[x] * (1 - m[x]) + h.tone * (m[x] * shade);
        }
    }
    return covered;
}

// A hand reaching in over the page from one of its sides, covering about `want` of it. Returns
// the share it covers.
double Hand(cv::Mat& frame, const cv::Mat& pageMask, const std::vector<cv::Point2f>& quad, cv::RNG& rng,
            double want) {
    double pageArea = cv::sum(pageMask)[0];
    cv::Point2f centre = (quad[0] + quad[1] + quad[2] + quad[3]) / 4;
    HandPose h;
    for (int attempt = 0; attempt < 40; ++attempt) {
        int e = rng.uniform(0, 4);
        double t = Uniform(rng, 0.2, 0.8);
        cv::Point2f edge = quad[e] + (quad[(e + 1) % 4] - quad[e]) * float(t);
        cv::Point2f in = centre - edge;
        in /= float(cv::norm(in) + 1e-6);
        double size = std::sqrt(pageArea) * Uniform(rng, 0.25, 0.6);
        h = RandomHand(rng, edge - in * float(size * Uniform(rng, 0.1, 0.5)), in, size);
        if (std::abs(DrawHand(frame, pageMask, h, false) - want) <= 0.06) break;
    }
    return DrawHand(frame, pageMask, h);
}

struct Look {
    double brightness = 1, blur = 0, noise = 0;
    int jpeg = 90;
};

// Camera effects on the scene: exposure and uneven light, a colour cast, focus blur, sensor noise.
cv::Mat Expose(const cv::Mat& sceneF, const Look& look, cv::RNG& rng, const cv::Vec3f& cast,
               cv::Point2f lightDir) {
    cv::Mat f = sceneF.clone();
    for (int y = 0; y < f.rows; ++y) {
        cv::Vec3f* p = f.ptr<cv::Vec3f>(y);
        for (int x = 0; x < f.cols; ++x) {
            float g = float(
                look.brightness *
                (1 + 0.12 * ((x - kWidth / 2.0) * lightDir.x + (y - kHeight / 2.0) * lightDir.y) / kWidth));
            p[x] = cv::Vec3f(p[x][0] * cast[0], p[x][1] * cast[1], p[x][2] * cast[2]) * g;
        }
    }
    if (look.blur > 0.05) cv::GaussianBlur(f, f, cv::Size(0, 0), look.blur);
    if (look.noise > 0) {
        cv::Mat n(f.size(), CV_32FC3);
        rng.fill(n, cv::RNG::NORMAL, 0, look.noise);
        f += n;
    }
    cv::Mat out;
    f.convertTo(out, CV_8UC3);
    return out;
}

bool Save(const fs::path& file, const cv::Mat& frame, int quality) {
    return cv::imwrite(file.string(), frame, {cv::IMWRITE_JPEG_QUALITY, quality});
}

std::string Json(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.3f", v);
    return b;
}

std::string JsonCorners(const std::vector<cv::Point2f>& q) {
    std::string s = "[";
    for (int i = 0; i < 4; ++i) s += (i ? ",[" : "[") + Json(q[i].x) + "," + Json(q[i].y) + "]";
    return s + "]";
}

struct Set {
    Camera cam;
    std::vector<Page> pages;         // the book
    std::vector<cv::Mat> clutter;    // other printed matter and rooms
    std::vector<cv::Mat> strangers;  // line art not in the book, some coloured in
};

cv::Mat Background(Set& set, cv::RNG& rng, std::string& kind) {
    cv::Mat bg;
    switch (rng.uniform(0, 4)) {
        case 0:
            bg = Desk(rng), kind = "desk";
            break;
        case 1:
            bg = Plain(rng), kind = "plain";
            break;
        default:
            bg = Fit(set.clutter[rng.uniform(0, int(set.clutter.size()))], {kWidth, kHeight}, rng),
            kind = "room";
    }
    return bg;
}

// Other printed matter lying in view: a few clutter images (or stranger line art) at random poses.
void Litter(cv::Mat& sceneF, Set& set, cv::RNG& rng, int count, bool strangers) {
    for (int i = 0; i < count; ++i) {
        const cv::Mat& img = strangers && rng.uniform(0, 2)
                                 ? set.strangers[rng.uniform(0, int(set.strangers.size()))]
                                 : set.clutter[rng.uniform(0, int(set.clutter.size()))];
        auto p = Place(rng, set.cam, img.size(), LogUniform(rng, 0.05, 0.5), Uniform(rng, 0, 45),
                       Uniform(rng, 0.4, 1.0));
        if (p) Paint(sceneF, img, Homography(set.cam, p->pose, img.size()));
    }
}

struct View {
    std::string file;
    std::string page;  // empty: no page
    std::string kind;
    bool coloured = false;
    std::vector<cv::Point2f> corners;
    Placement place;
    Look look;
    double covered = 0;
    std::string background;
    bool margin = false;
};

// One frame: background, litter, the page (with or without a paper margin), maybe a hand, then the
// camera. `page` null for a frame without a known page.
cv::Mat Compose(Set& set, cv::RNG& rng, const Page* page, const cv::Mat* image, const Placement* place,
                View& v, double hand, const Look& look) {
    cv::Mat bg = Background(set, rng, v.background);
    cv::Mat sceneF;
    bg.convertTo(sceneF, CV_32FC3);
    Litter(sceneF, set, rng, page ? rng.uniform(0, 2) : rng.uniform(1, 4), !page);
    if (page) {
        cv::Matx33d H = Homography(set.cam, place->pose, image->size());
        v.margin = rng.uniform(0, 2) == 1;
        if (v.margin) {  // the page's paper around the printed picture
            double m = Uniform(rng, 0.03, 0.1);
            int mx = int(m * std::max(image->cols, image->rows));
            cv::Mat paper(image->rows + 2 * mx, image->cols + 2 * mx, CV_8UC3, cv::Scalar(238, 243, 245));
            cv::Matx33d T(1, 0, -mx, 0, 1, -mx, 0, 0, 1);
            Paint(sceneF, paper, H * T);
        }
        cv::Mat pageMask;
        Paint(sceneF, *image, H, &pageMask);
        v.corners = Corners(H, image->size());
        if (hand > 0) v.covered = Hand(sceneF, pageMask, v.corners, rng, hand);
    }
    cv::Vec3f cast(float(Uniform(rng, 0.9, 1.1)), 1.0f, float(Uniform(rng, 0.9, 1.1)));
    double a = Uniform(rng, 0, 2 * CV_PI);
    return Expose(sceneF, look, rng, cast, {float(std::cos(a)), float(std::sin(a))});
}

Look InRangeLook(cv::RNG& rng) {
    Look l;
    l.brightness = Uniform(rng, 0.6, 1.25);
    l.blur = Uniform(rng, 0, 5);
    l.noise = Uniform(rng, 0, 7);
    l.jpeg = rng.uniform(75, 96);
    return l;
}

std::string ViewJson(const View& v) {
    std::string s =
        "{\"file\":\"" + v.file + "\",\"page\":" + (v.page.empty() ? "null" : "\"" + v.page + "\"");
    if (!v.page.empty()) {
        s += ",\"kind\":\"" + v.kind + "\",\"coloured\":" + (v.coloured ? "true" : "false") +
             ",\"corners\":" + JsonCorners(v.corners) + ",\"area\":" + Json(v.place.area) +
             ",\"inside\":" + Json(v.place.inside) + ",\"tilt\":" + Json(v.place.tilt) +
             ",\"roll\":" + Json(v.place.roll) + ",\"covered\":" + Json(v.covered) +
             ",\"margin\":" + (v.margin ? "true" : "false");
    }
    s += ",\"brightness\":" + Json(v.look.brightness) + ",\"blur\":" + Json(v.look.blur) +
         ",\"noise\":" + Json(v.look.noise) + ",\"jpeg\":" + std::to_string(v.look.jpeg) +
         ",\"background\":\"" + v.background + "\"}";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_tracker_eval SEED OPENCV_DATA_DIR DEMO_ASSETS_DIR OUTPUT_DIR\n");
        return 2;
    }
    const uint64_t seed = std::stoull(argv[1]);
    const fs::path data = argv[2], demo = argv[3], out = argv[4];
    cv::RNG rng(0x5eed0000ull + seed * 0x9E3779B97F4A7C15ull);
    for (const char* d : {"pages", "coloured", "views", "sequences"}) fs::create_directories(out / d);

    Set set;
    set.cam = {kWidth / 2.0 / std::tan(kFovDegrees / 2 * CV_PI / 180), kWidth / 2.0 - 0.5,
               kHeight / 2.0 - 0.5};

    // The book: photos, the demo pages, line art.
    std::vector<std::string> textured(std::begin(kTexturedPool), std::end(kTexturedPool)),
        low(std::begin(kLowTexturePool), std::end(kLowTexturePool));
    auto pick = [&](std::vector<std::string>& pool, int n) {
        std::vector<std::string> chosen;
        for (int i = 0; i < n && !pool.empty(); ++i) {
            int k = rng.uniform(0, int(pool.size()));
            chosen.push_back(pool[k]);
            pool.erase(pool.begin() + k);
        }
        return chosen;
    };
    auto photos = pick(textured, kBookPhotos);
    size_t texturedCount = photos.size();
    for (auto& f : pick(low, kLowTexturePhotos)) photos.push_back(f);
    for (size_t i = 0; i < photos.size(); ++i) {
        const std::string& f = photos[i];
        cv::Mat img = LoadBgr((data / f).string());
        if (img.empty()) {
            std::fprintf(stderr, "make_tracker_eval: cannot read %s\n", (data / f).c_str());
            return 1;
        }
        set.pages.push_back(
            {"photo_" + fs::path(f).stem().string(), "photo", img, {}, false, i >= texturedCount});
    }
    for (auto& e : fs::directory_iterator(demo / "pages")) {
        if (e.path().extension() != ".png") continue;
        cv::Mat img = LoadBgr(e.path().string());
        if (img.empty()) continue;
        Page p{"demo_" + e.path().stem().string(), "demo", img, {}, false};
        // A coloring page's coloured-in versions, drawn by hand for the demo.
        std::error_code ec;
        std::vector<fs::path> versions;
        for (auto& c : fs::directory_iterator(demo / "coloring", ec))
            if (c.path().filename().string().rfind(e.path().stem().string() + "-colo", 0) == 0)
                versions.push_back(c.path());
        std::sort(versions.begin(), versions.end());
        for (auto& v : versions) p.coloured.push_back(LoadBgr(v.string()));
        set.pages.push_back(p);
    }
    std::sort(set.pages.begin(), set.pages.end(),
              [](auto& a, auto& b) { return a.kind != b.kind ? a.kind > b.kind : a.name < b.name; });
    for (int i = 0; i < kLineArtPages; ++i) {
        Page p;
        p.sparse = i >= kLineArtPages - 2;
        p.name = std::string(p.sparse ? "sparse_" : "lineart_") + std::to_string(i + 1);
        p.kind = "lineart";
        p.image = LineArt(rng, p.sparse);
        for (int c = 0; c < 3; ++c) p.coloured.push_back(ColourIn(p.image, rng));
        set.pages.push_back(p);
    }
    // What lies around: clutter photos, book photos not chosen, line art of another book.
    for (auto* f : kClutter) {
        cv::Mat img = LoadBgr((data / f).string());
        if (!img.empty()) set.clutter.push_back(img);
    }
    for (auto& f : textured) set.clutter.push_back(LoadBgr((data / f).string()));
    for (auto& f : low) set.clutter.push_back(LoadBgr((data / f).string()));
    for (int i = 0; i < kStrangerLineArt; ++i) {
        cv::Mat art = LineArt(rng, i == 0);
        set.strangers.push_back(art);
        set.strangers.push_back(ColourIn(art, rng));
    }

    std::string pagesJson;
    for (auto& p : set.pages) {
        std::string file = "pages/" + p.name + ".png";
        cv::imwrite((out / file).string(), p.image);
        for (size_t c = 0; c < p.coloured.size(); ++c)
            cv::imwrite((out / ("coloured/" + p.name + "_" + std::to_string(c + 1) + ".png")).string(),
                        p.coloured[c]);
        pagesJson += std::string(pagesJson.empty() ? "" : ",\n    ") + "{\"name\":\"" + p.name +
                     "\",\"kind\":\"" + p.kind + "\",\"file\":\"" + file +
                     "\",\"sparse\":" + (p.sparse ? "true" : "false") +
                     ",\"lowTexture\":" + (p.lowTexture ? "true" : "false") + "}";
    }

    // Still views: most within the ranges a tracker must handle, the rest one step beyond.
    std::vector<std::string> views;
    std::vector<int> byKind[3];
    for (int i = 0; i < int(set.pages.size()); ++i)
        byKind[set.pages[i].kind == "photo" ? 0 : set.pages[i].kind == "demo" ? 1 : 2].push_back(i);
    const char* beyond[] = {"small", "steep", "dim", "blurred", "covered", "cropped"};
    for (int i = 0; i < kPageViews; ++i) {
        double r = rng.uniform(0.0, 1.0);
        int kind = r < 0.3 ? 0 : r < 0.5 ? 1 : 2;
        const Page& page = set.pages[byKind[kind][rng.uniform(0, int(byKind[kind].size()))]];
        View v;
        v.page = page.name;
        v.kind = page.kind;
        v.coloured = !page.coloured.empty() && rng.uniform(0.0, 1.0) < 0.6;
        const cv::Mat& image =
            v.coloured ? page.coloured[rng.uniform(0, int(page.coloured.size()))] : page.image;
        Look look = InRangeLook(rng);
        double area = LogUniform(rng, 0.10, 0.8), tilt = Uniform(rng, 0, 40), inside = 1, hand = 0;
        std::string condition = rng.uniform(0.0, 1.0) < 0.3 ? beyond[rng.uniform(0, 6)] : "";
        if (condition == "small") area = LogUniform(rng, 0.03, 0.1);
        if (condition == "steep") tilt = Uniform(rng, 40, 60);
        if (condition == "dim") look.brightness = Uniform(rng, 0.35, 0.6);
        if (condition == "blurred") look.blur = Uniform(rng, 5, 8);
        if (condition == "covered") hand = Uniform(rng, 0.1, 0.35);
        if (condition == "cropped") inside = Uniform(rng, 0.5, 0.85), area = LogUniform(rng, 0.15, 0.8);
        auto place = Place(rng, set.cam, image.size(), area, tilt, inside);
        if (!place) place = Place(rng, set.cam, image.size(), area * 0.6, tilt, inside);
        if (!place) {
            --i;
            continue;
        }
        v.place = *place;
        v.look = look;
        char name[32];
        std::snprintf(name, sizeof name, "views/%04d.jpg", int(views.size()));
        v.file = name;
        cv::Mat frame = Compose(set, rng, &page, &image, &v.place, v, hand, look);
        Save(out / v.file, frame, look.jpeg);
        views.push_back(ViewJson(v));
    }
    for (int i = 0; i < kEmptyViews; ++i) {
        View v;
        v.look = InRangeLook(rng);
        char name[32];
        std::snprintf(name, sizeof name, "views/%04d.jpg", int(views.size()));
        v.file = name;
        cv::Mat frame = Compose(set, rng, nullptr, nullptr, nullptr, v, 0, v.look);
        Save(out / v.file, frame, v.look.jpeg);
        views.push_back(ViewJson(v));
    }

    // Sequences: a page held still with noise, a hand passing over it, the page sliding half out
    // of the frame and back; one of each for a photo, a demo page and a coloured-in line art page.
    std::string sequencesJson;
    const char* kinds[] = {"still", "covered", "halfout"};
    for (int kind = 0; kind < 3; ++kind) {
        for (int which = 0; which < 3; ++which) {
            const Page& page = set.pages[byKind[which][rng.uniform(0, int(byKind[which].size()))]];
            bool coloured = which == 2;
            const cv::Mat& image = coloured ? page.coloured[0] : page.image;
            auto place = Place(rng, set.cam, image.size(), Uniform(rng, 0.2, 0.4), Uniform(rng, 5, 30), 1.0);
            if (!place) continue;
            std::string name = std::string(kinds[kind]) + "_" + page.name;
            fs::create_directories(out / "sequences" / name);
            std::string bgKind;
            cv::Mat bg = Background(set, rng, bgKind);
            Look look = InRangeLook(rng);
            look.blur = std::min(look.blur, 2.0);
            look.noise = std::max(look.noise, 4.0);
            cv::Vec3f cast(1, 1, 1);
            int frames = kind == 0 ? 150 : 90;
            // The slide: the page moves sideways until half of it is out, then back.
            cv::Vec3d slideDir(rng.uniform(0, 2) ? 1 : -1, 0, 0);
            double slideTo = 0;
            {
                Pose p = place->pose;
                for (double s = 0; s < 3; s += 0.01) {
                    p.t = place->pose.t + slideDir * (s * place->pose.t[2] * 0.5);
                    if (InsideShare(Corners(Homography(set.cam, p, image.size()), image.size())) <= 0.5) {
                        slideTo = s;
                        break;
                    }
                }
            }
            std::string framesJson;
            cv::RNG shake(seed * 31 + kind * 7 + which);
            for (int f = 0; f < frames; ++f) {
                double phase = double(f) / (frames - 1);
                Pose pose = place->pose;
                // A held phone trembles by a fraction of a pixel.
                pose.t += cv::Vec3d(shake.gaussian(0.3), shake.gaussian(0.3), 0) * (pose.t[2] / set.cam.f);
                if (kind == 2)
                    pose.t += slideDir * (slideTo * std::sin(phase * CV_PI) * place->pose.t[2] * 0.5);
                cv::Matx33d H = Homography(set.cam, pose, image.size());
                cv::Mat sceneF;
                bg.convertTo(sceneF, CV_32FC3);
                cv::Mat mask;
                Paint(sceneF, image, H, &mask);
                auto quad = Corners(H, image.size());
                double covered = 0;
                if (kind == 1) {
                    // The same hand sweeps in from the page's right side, to about the page's
                    // middle, and back out.
                    cv::Point2f entry = (quad[1] + quad[2]) / 2,
                                centre = (quad[0] + quad[1] + quad[2] + quad[3]) / 4;
                    cv::Point2f in = centre - entry;
                    float reach = float(cv::norm(in));
                    in /= reach;
                    cv::RNG handShape(seed + which);
                    double size = 0.5 * std::sqrt(cv::contourArea(quad));
                    HandPose h = RandomHand(handShape,
                                            entry + in * float(reach * 1.1 * std::sin(phase * CV_PI) - size),
                                            in, size);
                    covered = DrawHand(sceneF, mask, h);
                }
                cv::RNG noise(seed * 1000 + f + 100 * kind + 10000 * which);
                cv::Mat frame = Expose(sceneF, look, noise, cast, {1, 0});
                char file[64];
                std::snprintf(file, sizeof file, "%04d.jpg", f);
                std::string rel = "sequences/" + name + "/" + file;
                Save(out / rel, frame, look.jpeg);
                framesJson += std::string(framesJson.empty() ? "" : ",\n      ") + "{\"file\":\"" + rel +
                              "\",\"corners\":" + JsonCorners(quad) +
                              ",\"inside\":" + Json(InsideShare(quad)) + ",\"covered\":" + Json(covered) +
                              "}";
            }
            sequencesJson += std::string(sequencesJson.empty() ? "" : ",\n  ") + "{\"name\":\"" + name +
                             "\",\"kind\":\"" + kinds[kind] + "\",\"page\":\"" + page.name +
                             "\",\"coloured\":" + (coloured ? "true" : "false") +
                             ",\"brightness\":" + Json(look.brightness) + ",\"blur\":" + Json(look.blur) +
                             ",\"noise\":" + Json(look.noise) + ",\"frames\":[\n      " + framesJson + "]}";
        }
    }

    // eval.json: the camera, the book's pages (built into a data set by the evaluation), every
    // still view with its page (null when none), true corners (top-left, top-right, bottom-right,
    // bottom-left of the page image, in frame pixels) and conditions, and the sequences.
    std::ofstream json(out / "eval.json");
    json << "{\"seed\":" << seed << ",\n \"camera\":{\"width\":" << kWidth << ",\"height\":" << kHeight
         << ",\"fx\":" << Json(set.cam.f) << ",\"fy\":" << Json(set.cam.f) << ",\"cx\":" << Json(set.cam.cx)
         << ",\"cy\":" << Json(set.cam.cy) << "},\n"
         << " \"fps\":" << kSequenceFps << ",\n \"pages\":[\n    " << pagesJson << "],\n \"views\":[\n  ";
    for (size_t i = 0; i < views.size(); ++i) json << (i ? ",\n  " : "") << views[i];
    json << "],\n \"sequences\":[\n  " << sequencesJson << "]}\n";
    std::printf("wrote %zu pages, %zu views and the sequences to %s\n", set.pages.size(), views.size(),
                out.c_str());
    return json ? 0 : 1;
}
