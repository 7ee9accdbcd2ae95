#pragma once
// Camera-like views for the tracker's tests: a page warped onto a desk at four given corners, then
// blurred, dimmed and noisy as a phone's camera would see it, with the true corners; and small
// coloring pages (line art) with a coloured-in version.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace arbook::testing {

inline const std::string kDemoPages = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/pages/";
inline const std::string kOpenCvData = "/usr/share/doc/opencv-doc/examples/data/";

struct Look {
    double blur = 0;        // Gaussian sigma, pixels
    double brightness = 1;  // exposure
    double noise = 0;       // sensor noise sigma, grey levels
    uint64_t noiseSeed = 11;
};

struct View {
    cv::Mat image;  // BGR, 640x480
    std::vector<cv::Point2f>
        corners;  // the page's outer corners: top-left, top-right, bottom-right, bottom-left
};

// A wooden-looking desk: low-frequency grain, so that it has texture but no page's features.
inline cv::Mat Desk(cv::Size size = {640, 480}) {
    cv::Mat grain(size.height / 8, size.width / 8, CV_32F);
    cv::RNG rng(7);
    rng.fill(grain, cv::RNG::NORMAL, 0, 1);
    cv::resize(grain, grain, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat desk(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            float g = grain.at<float>(y, x);
            desk.at<cv::Vec3b>(y, x) =
                cv::Vec3b(cv::saturate_cast<uchar>(70 + 12 * g), cv::saturate_cast<uchar>(105 + 15 * g),
                          cv::saturate_cast<uchar>(150 + 18 * g));
        }
    return desk;
}

// `page` drawn with its outer corners at `corners`, over `background`, then seen through `look`.
inline View Place(const cv::Mat& page, const std::vector<cv::Point2f>& corners, const Look& look = {},
                  const cv::Mat& background = Desk()) {
    float w = float(page.cols), h = float(page.rows);
    std::vector<cv::Point2f> outline{
        {-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    cv::Mat H = cv::getPerspectiveTransform(outline, corners);
    // A lens shrinks the page before it samples it.
    double scale = std::sqrt(cv::contourArea(corners) / (double(w) * h));
    cv::Mat src = page;
    if (scale < 0.8) {
        cv::resize(page, src, cv::Size(), scale * 1.25, scale * 1.25, cv::INTER_AREA);
        double kx = double(src.cols) / page.cols, ky = double(src.rows) / page.rows;
        cv::Mat S = (cv::Mat_<double>(3, 3) << kx, 0, 0.5 * kx - 0.5, 0, ky, 0.5 * ky - 0.5, 0, 0, 1);
        H = H * S.inv();
    }
    View v;
    v.corners = corners;
    v.image = background.clone();
    cv::warpPerspective(src, v.image, H, v.image.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    cv::Mat f;
    v.image.convertTo(f, CV_32FC3, look.brightness);
    if (look.blur > 0) cv::GaussianBlur(f, f, cv::Size(0, 0), look.blur);
    if (look.noise > 0) {
        cv::Mat n(f.size(), CV_32FC3);
        cv::RNG(look.noiseSeed).fill(n, cv::RNG::NORMAL, 0, look.noise);
        f += n;
    }
    f.convertTo(v.image, CV_8UC3);
    return v;
}

// A hand reaching over the frame from `from` towards `to`: palm and fingers in a skin tone.
inline void Hand(cv::Mat& frame, cv::Point2f from, cv::Point2f to, float size) {
    const cv::Scalar skin(120, 160, 215);
    cv::Point2f dir = to - from;
    dir /= float(cv::norm(dir));
    cv::Point2f side(-dir.y, dir.x);
    cv::ellipse(frame,
                cv::RotatedRect(to - dir * (size * 0.3f), cv::Size2f(size * 1.1f, size * 0.9f),
                                std::atan2(dir.y, dir.x) * 180 / float(CV_PI)),
                skin, -1, cv::LINE_AA);
    cv::line(frame, from, to, skin, int(size * 0.7f), cv::LINE_AA);  // the arm
    for (int f = 0; f < 4; ++f) {
        cv::Point2f base = to + dir * (size * 0.15f) + side * (size * (f - 1.5f) * 0.22f);
        cv::line(frame, base, base + dir * (size * 0.6f), skin, std::max(3, int(size * 0.16f)), cv::LINE_AA);
    }
}

// A coloring page: a frame and outlined shapes on white, different for every seed.
inline cv::Mat LineArt(int seed, int shapes = 7) {
    cv::Mat img(640, 480, CV_8UC3, cv::Scalar::all(255));
    cv::RNG rng(uint64_t(900 + seed));
    const cv::Scalar ink = cv::Scalar::all(0);
    cv::rectangle(img, cv::Point(10, 10), cv::Point(img.cols - 11, img.rows - 11), ink, 4, cv::LINE_AA);
    for (int i = 0; i < shapes; ++i) {
        cv::Point c(rng.uniform(70, img.cols - 70), rng.uniform(70, img.rows - 70));
        int r = rng.uniform(30, 70);
        switch (rng.uniform(0, 4)) {
            case 0:
                cv::circle(img, c, r, ink, 4, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(img, c - cv::Point(r, r / 2), c + cv::Point(r, r / 2), ink, 4, cv::LINE_AA);
                break;
            case 2: {
                std::vector<cv::Point> star;
                for (int k = 0; k < 10; ++k) {
                    double a = k * CV_PI / 5 + seed, rr = k % 2 ? r * 0.45 : r;
                    star.emplace_back(int(c.x + rr * std::cos(a)), int(c.y + rr * std::sin(a)));
                }
                cv::polylines(img, star, true, ink, 4, cv::LINE_AA);
                break;
            }
            default:
                cv::ellipse(img, c, cv::Size(r, r / 2), rng.uniform(0, 180), 0, 360, ink, 4, cv::LINE_AA);
        }
    }
    return img;
}

// The page after a child has coloured it in: regions between the lines filled with colours, the
// printed lines still black.
inline cv::Mat ColourIn(const cv::Mat& lineArt, int seed) {
    static const cv::Vec3f kColours[] = {{40, 40, 220}, {30, 160, 250}, {40, 210, 240},
                                         {60, 170, 60}, {200, 120, 40}, {170, 70, 150}};
    cv::Mat gray, open, labels;
    cv::cvtColor(lineArt, gray, cv::COLOR_BGR2GRAY);
    cv::threshold(gray, open, 160, 255, cv::THRESH_BINARY);
    int n = cv::connectedComponents(open, labels, 4);
    cv::RNG rng(uint64_t(300 + seed));
    std::vector<cv::Vec3f> fill(n, cv::Vec3f(1, 1, 1));
    for (int l = 1; l < n; ++l)
        if (rng.uniform(0, 4) != 0) fill[l] = kColours[rng.uniform(0, 6)] / 255.0f;
    cv::Mat out(lineArt.size(), CV_8UC3);
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.cols; ++x) {
            cv::Vec3f c = fill[labels.at<int>(y, x)];
            cv::Vec3b a = lineArt.at<cv::Vec3b>(y, x);
            for (int k = 0; k < 3; ++k) out.at<cv::Vec3b>(y, x)[k] = cv::saturate_cast<uchar>(a[k] * c[k]);
        }
    return out;
}

// Mean distance between corresponding corners, pixels.
inline double CornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
    double e = 0;
    for (int i = 0; i < 4; ++i) e += cv::norm(a[i] - b[i]) / 4;
    return e;
}

}  // namespace arbook::testing
