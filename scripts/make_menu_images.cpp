// Draws the demo book's menu images: the sky background, the rounded panel, button and field
// frames (nine-sliced by the UI), the book logo and the two mode icons.
//   make_menu_images OUTPUT_FOLDER
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>
#include <string>

namespace {

using cv::Mat;
using cv::Point;
using cv::Scalar;

// Colours are given as RGB and stored as OpenCV's BGRA.
Scalar Rgb(int r, int g, int b, int a = 255) { return Scalar(b, g, r, a); }

// An anti-aliased rounded rectangle drawn at 4x and shrunk, filled with `fill`.
void RoundedRect(Mat& img, cv::Rect r, int radius, Scalar fill) {
    // The layer has the size of the whole image, not just of the rectangle, so r keeps its place
    // after scaling. The radius must not exceed half the shorter side, or the two bars below would
    // get a negative size.
    const int k = 4;
    Mat big(img.rows * k, img.cols * k, CV_8UC4, Scalar(0, 0, 0, 0));
    cv::Rect b(r.x * k, r.y * k, r.width * k, r.height * k);
    const int rr = radius * k;
    // Two overlapping bars form a cross that leaves only the four corner squares open; the discs
    // below round those off.
    cv::rectangle(big, cv::Rect(b.x + rr, b.y, b.width - 2 * rr, b.height), fill, cv::FILLED);
    cv::rectangle(big, cv::Rect(b.x, b.y + rr, b.width, b.height - 2 * rr), fill, cv::FILLED);
    // The extra -1 on the right and bottom centres makes the discs end on the last pixel of the
    // rectangle instead of one beyond it.
    for (Point c : {Point(b.x + rr, b.y + rr), Point(b.x + b.width - rr - 1, b.y + rr), Point(b.x + rr, b.y + b.height - rr - 1),
                    Point(b.x + b.width - rr - 1, b.y + b.height - rr - 1)})
        cv::circle(big, c, rr, fill, cv::FILLED, cv::LINE_AA);
    Mat small;
    // Area averaging turns each 4x4 block into one pixel, which is what smooths the edge.
    cv::resize(big, small, img.size(), 0, 0, cv::INTER_AREA);
    // Over: premultiply the layer and blend it onto the image.
    for (int y = 0; y < img.rows; ++y)
        for (int x = 0; x < img.cols; ++x) {
            const cv::Vec4b s = small.at<cv::Vec4b>(y, x);
            cv::Vec4b& d = img.at<cv::Vec4b>(y, x);
            // Combined coverage: 0.5 over 0.5 gives 0.75, and anything over an opaque pixel stays
            // at 1.
            const float a = s[3] / 255.0f, da = d[3] / 255.0f, oa = a + da * (1 - a);
            // The image stores colours that are not multiplied by alpha, so the sum is divided by
            // oa again. Where both layers are empty oa is 0, and the test avoids that division.
            for (int c = 0; c < 3; ++c)
                d[c] = oa > 0 ? cv::saturate_cast<uchar>((s[c] * a + d[c] * da * (1 - a)) / oa) : 0;
            d[3] = cv::saturate_cast<uchar>(oa * 255);
        }
}

// A frame for nine-slicing: a soft shadow below a white rounded card with an optional outline.
Mat Frame(int size, int radius, int shadow, Scalar outline, int outlineWidth) {
    Mat img(size, size, CV_8UC4, Scalar(0, 0, 0, 0));
    // The margin leaves room for the blurred shadow. The panel, with size 128 and shadow 10, gets
    // an inset of 12 and a card 104 wide.
    const int inset = shadow + 2;
    if (shadow > 0) {
        Mat s(size, size, CV_8UC4, Scalar(0, 0, 0, 0));
        RoundedRect(s, cv::Rect(inset, inset + shadow / 2, size - 2 * inset, size - 2 * inset), radius, Rgb(40, 60, 90, 90));
        // A kernel size of zero lets OpenCV work it out from sigma, here half the shadow size.
        cv::GaussianBlur(s, s, cv::Size(0, 0), shadow / 2.0);
        // This shares the pixel buffer rather than copying it; reference counting keeps it alive
        // after s goes out of scope.
        img = s;
    }
    // The outline is a full rounded rectangle whose middle the white card then covers, leaving a
    // ring. For the field that is a 60 pixel square under a 54 pixel one, so 3 pixels show. With a
    // width of 0 the outline colour is ignored.
    if (outlineWidth > 0) RoundedRect(img, cv::Rect(inset, inset, size - 2 * inset, size - 2 * inset), radius, outline);
    const int w = outlineWidth;
    RoundedRect(img, cv::Rect(inset + w, inset + w, size - 2 * (inset + w), size - 2 * (inset + w)), std::max(radius - w, 1),
                Rgb(255, 255, 255));
    return img;
}

// Painted back to front: sky, clouds, hills, flowers. Each step overwrites or blends onto the one
// before, so the order matters.
Mat Background() {
    const int w = 1024, h = 1024;
    Mat img(h, w, CV_8UC4);
    for (int y = 0; y < h; ++y) {
        const float t = y / float(h - 1);
        const cv::Vec3f top(255, 226, 178), bottom(232, 246, 255);  // BGR: sky blue to a pale horizon
        const cv::Vec3f c = top * (1 - t) + bottom * t;
        for (int x = 0; x < w; ++x) img.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(c[0]), uchar(c[1]), uchar(c[2]), 255);
    }
    // The fixed seed repeats the same scene on each run. Clouds and flowers share this generator,
    // so changing the number of cloud draws also moves the flowers.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    // Soft round clouds.
    for (int i = 0; i < 7; ++i) {
        const int cx = int(u(rng) * w), cy = int(80 + u(rng) * 420), r = int(40 + u(rng) * 30);
        // White even where fully transparent, so the blur softens only the alpha and cloud edges
        // do not darken.
        Mat layer(h, w, CV_8UC4, Scalar(255, 255, 255, 0));
        // Four overlapping discs make one cloud, at -1.35, -0.45, 0.45 and 1.35 radii from cx,
        // with every second one raised.
        for (int j = 0; j < 4; ++j)
            cv::circle(layer, Point(cx + (j - 1.5) * r * 0.9, cy + (j % 2 ? -r * 0.35 : 0)), r, Rgb(255, 255, 255, 235),
                       cv::FILLED, cv::LINE_AA);
        cv::GaussianBlur(layer, layer, cv::Size(0, 0), 2.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const cv::Vec4b s = layer.at<cv::Vec4b>(y, x);
                if (!s[3]) continue;
                cv::Vec4b& d = img.at<cv::Vec4b>(y, x);
                const float a = s[3] / 255.0f;
                // The sky is opaque, so a plain mix is enough and the alpha can stay at 255.
                for (int c = 0; c < 3; ++c) d[c] = uchar(s[c] * a + d[c] * (1 - a));
            }
    }
    // Rolling hills, far to near.
    const Scalar hills[] = {Rgb(170, 220, 150), Rgb(125, 200, 120), Rgb(90, 175, 100)};
    for (int k = 0; k < 3; ++k) {
        std::vector<Point> poly;
        // Nearer hills start lower and are flatter: the bases are about 757, 829 and 901, with
        // amplitudes 40, 32 and 24.
        const float base = h * (0.74f + 0.07f * k), amp = 40.0f - 8 * k, phase = 1.7f * k;
        // The bound includes w, which is a multiple of 8, so the crest reaches the right edge
        // before the two bottom corners close the shape.
        for (int x = 0; x <= w; x += 8) poly.emplace_back(x, int(base + amp * std::sin(x / 150.0f + phase)));
        poly.emplace_back(w, h);
        poly.emplace_back(0, h);
        cv::fillPoly(img, std::vector<std::vector<Point>>{poly}, hills[k], cv::LINE_AA);
    }
    // Little flowers on the nearest hill.
    const Scalar petals[] = {Rgb(255, 120, 150), Rgb(255, 200, 80), Rgb(180, 130, 255), Rgb(255, 255, 255)};
    for (int i = 0; i < 40; ++i) {
        // Gives y from 942 to 1013. The nearest hill's crest never drops below about 925, so each
        // flower lands on it.
        const int x = int(u(rng) * w), y = int(h * 0.92f + u(rng) * h * 0.07f);
        cv::circle(img, Point(x, y), 6, petals[i % 4], cv::FILLED, cv::LINE_AA);
        cv::circle(img, Point(x, y), 2, Rgb(255, 230, 120), cv::FILLED, cv::LINE_AA);
    }
    return img;
}

// Ten corners 36 degrees apart alternate between the two radii. Starting at -90 degrees makes the
// first tip point up, since y grows downwards.
void Star(Mat& img, Point c, float outer, float inner, Scalar colour) {
    std::vector<Point> pts;
    for (int i = 0; i < 10; ++i) {
        const float a = float(CV_PI) * (-0.5f + i / 5.0f);
        const float r = i % 2 ? inner : outer;
        pts.emplace_back(int(c.x + r * std::cos(a)), int(c.y + r * std::sin(a)));
    }
    cv::fillPoly(img, std::vector<std::vector<Point>>{pts}, colour, cv::LINE_AA);
}

Mat Logo() {
    const int s = 512;
    Mat img(s, s, CV_8UC4, Scalar(0, 0, 0, 0));
    cv::circle(img, Point(s / 2, s / 2), 240, Rgb(255, 255, 255, 255), cv::FILLED, cv::LINE_AA);
    cv::circle(img, Point(s / 2, s / 2), 226, Rgb(255, 214, 102), cv::FILLED, cv::LINE_AA);
    // An open book: two pages and a spine.
    std::vector<Point> left = {{256, 330}, {120, 300}, {120, 170}, {256, 200}};
    // Mirror image of the left cover about x = 256; move both together to keep the book
    // symmetrical.
    std::vector<Point> right = {{256, 330}, {392, 300}, {392, 170}, {256, 200}};
    cv::fillPoly(img, std::vector<std::vector<Point>>{left}, Rgb(88, 140, 230), cv::LINE_AA);
    cv::fillPoly(img, std::vector<std::vector<Point>>{right}, Rgb(240, 100, 120), cv::LINE_AA);
    // The white pages are inset so the coloured covers show as a border, with a 12 pixel gap along
    // the spine.
    std::vector<Point> lp = {{250, 318}, {132, 292}, {132, 182}, {250, 208}};
    std::vector<Point> rp = {{262, 318}, {380, 292}, {380, 182}, {262, 208}};
    cv::fillPoly(img, std::vector<std::vector<Point>>{lp}, Rgb(255, 255, 255), cv::LINE_AA);
    cv::fillPoly(img, std::vector<std::vector<Point>>{rp}, Rgb(255, 255, 255), cv::LINE_AA);
    // Text lines fall 20 pixels towards the spine, close to the slope of the page tops.
    for (int i = 0; i < 4; ++i) {
        cv::line(img, Point(148, 212 + 22 * i), Point(236, 232 + 22 * i), Rgb(190, 200, 220), 5, cv::LINE_AA);
        cv::line(img, Point(276, 232 + 22 * i), Point(364, 212 + 22 * i), Rgb(190, 200, 220), 5, cv::LINE_AA);
    }
    // A star rising out of it, with two sparkles.
    Star(img, Point(256, 120), 62, 26, Rgb(255, 150, 40));
    // The smaller star on the same centre leaves an orange edge around the yellow one.
    Star(img, Point(256, 120), 44, 18, Rgb(255, 236, 120));
    Star(img, Point(150, 110), 18, 7, Rgb(255, 255, 255));
    Star(img, Point(365, 140), 14, 6, Rgb(255, 255, 255));
    return img;
}

Mat PhoneIcon() {
    Mat img(256, 256, CV_8UC4, Scalar(0, 0, 0, 0));
    RoundedRect(img, cv::Rect(78, 20, 100, 216), 22, Rgb(60, 70, 100));
    // The screen ends at y = 204 and the body at 236, which leaves a strip for the round button.
    RoundedRect(img, cv::Rect(88, 44, 80, 160), 8, Rgb(150, 215, 255));
    cv::circle(img, Point(128, 220), 7, Rgb(230, 235, 245), cv::FILLED, cv::LINE_AA);
    Star(img, Point(128, 124), 30, 12, Rgb(255, 200, 60));
    return img;
}

Mat HeadsetIcon() {
    Mat img(256, 256, CV_8UC4, Scalar(0, 0, 0, 0));
    RoundedRect(img, cv::Rect(24, 70, 208, 120), 36, Rgb(190, 140, 90));
    RoundedRect(img, cv::Rect(24, 70, 208, 30), 14, Rgb(160, 115, 70));
    cv::circle(img, Point(82, 138), 32, Rgb(60, 70, 100), cv::FILLED, cv::LINE_AA);
    cv::circle(img, Point(174, 138), 32, Rgb(60, 70, 100), cv::FILLED, cv::LINE_AA);
    // Highlights sit 10 pixels up and left of each lens centre, so they must move with the lenses.
    cv::circle(img, Point(72, 128), 9, Rgb(150, 215, 255), cv::FILLED, cv::LINE_AA);
    cv::circle(img, Point(164, 128), 9, Rgb(150, 215, 255), cv::FILLED, cv::LINE_AA);
    std::vector<Point> nose = {{104, 190}, {128, 160}, {152, 190}};
    // fillPoly overwrites pixels, alpha included, so a transparent colour cuts a real notch into
    // the lower edge. RoundedRect could not do this, because it blends and a clear fill would
    // change nothing.
    cv::fillPoly(img, std::vector<std::vector<Point>>{nose}, Scalar(0, 0, 0, 0), cv::LINE_AA);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string out = argv[1];
    auto save = [&](const std::string& name, const Mat& m) { return cv::imwrite(out + "/" + name, m); };
    // Calling save before testing ok means the remaining images are still written after a failure,
    // and the exit code reports it at the end.
    bool ok = save("background.png", Background());
    // Inset plus radius gives the corner size a slice must contain: 46 for the panel, 38 for the
    // button and 16 for the field. Each is under half the image, so a stretchable middle remains.
    ok = save("panel.png", Frame(128, 34, 10, Scalar(), 0)) && ok;
    ok = save("button.png", Frame(96, 30, 6, Scalar(), 0)) && ok;
    ok = save("field.png", Frame(64, 14, 0, Rgb(170, 185, 210), 3)) && ok;
    ok = save("logo.png", Logo()) && ok;
    ok = save("phone.png", PhoneIcon()) && ok;
    ok = save("headset.png", HeadsetIcon()) && ok;
    return ok ? 0 : 1;
}
