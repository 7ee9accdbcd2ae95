// Draws the demo book's AR overlay images: the particle sprites (a four-point sparkle, a soft
// swirl for the portal's vortex) and the round gaze buttons (back to the menu, AR, VR).
//   make_overlay_images OUTPUT_FOLDER
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using cv::Mat;
using cv::Point;
using cv::Scalar;

Scalar Rgb(int r, int g, int b, int a = 255) { return Scalar(b, g, r, a); }

// White, with alpha a function of the position in -1..1.
template <class F>
Mat Sprite(int size, F alpha) {
    Mat img(size, size, CV_8UC4, Scalar(255, 255, 255, 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            img.at<cv::Vec4b>(y, x)[3] = cv::saturate_cast<uchar>(std::clamp(alpha(u, v), 0.0f, 1.0f) * 255);
        }
    return img;
}

// A round badge: a soft shadow, a white rim, a coloured face; the symbol is drawn by `draw` at 4x.
template <class F>
Mat Badge(int size, Scalar face, F draw) {
    const int k = 4, s = size * k;
    Mat big(s, s, CV_8UC4, Scalar(0, 0, 0, 0));
    const Point c(s / 2, s / 2);
    cv::circle(big, c + Point(0, s / 40), s * 47 / 100, Rgb(20, 30, 50, 110), cv::FILLED, cv::LINE_AA);
    cv::circle(big, c, s * 45 / 100, Rgb(255, 255, 255), cv::FILLED, cv::LINE_AA);
    cv::circle(big, c, s * 40 / 100, face, cv::FILLED, cv::LINE_AA);
    draw(big, s);
    Mat small;
    cv::resize(big, small, cv::Size(size, size), 0, 0, cv::INTER_AREA);
    return small;
}

void Label(Mat& img, int s, const std::string& text) {
    const double scale = s / 90.0;
    const int thick = std::max(1, s / 30);
    int base = 0;
    const cv::Size t = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, scale, thick, &base);
    cv::putText(img, text, Point((s - t.width) / 2, (s + t.height) / 2), cv::FONT_HERSHEY_DUPLEX, scale,
                Rgb(255, 255, 255), thick, cv::LINE_AA);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string out = argv[1];
    // A bright core with four thin rays.
    cv::imwrite(out + "/sparkle.png", Sprite(64, [](float u, float v) {
                    const float r = std::sqrt(u * u + v * v);
                    const float core = std::exp(-r * r * 18);
                    const float rays = std::exp(-std::abs(u) * 28) * std::max(0.0f, 1 - std::abs(v)) +
                                       std::exp(-std::abs(v) * 28) * std::max(0.0f, 1 - std::abs(u));
                    return core + rays * 0.8f;
                }));
    // Three soft spiral arms fading to the rim.
    cv::imwrite(out + "/swirl.png", Sprite(128, [](float u, float v) {
                    const float r = std::sqrt(u * u + v * v);
                    const float a = std::atan2(v, u);
                    const float arms = 0.5f + 0.5f * std::cos(3 * a + r * 9);
                    return std::pow(arms, 2.0f) * std::max(0.0f, 1 - r) * 1.3f;
                }));
    cv::imwrite(out + "/back.png", Badge(128, Rgb(235, 90, 60), [](Mat& m, int s) {
                    const Point pts[] = {Point(s * 30 / 100, s / 2), Point(s * 58 / 100, s * 28 / 100),
                                         Point(s * 58 / 100, s * 72 / 100)};
                    cv::fillConvexPoly(m, pts, 3, Rgb(255, 255, 255), cv::LINE_AA);
                    cv::rectangle(m, cv::Rect(s * 55 / 100, s * 43 / 100, s * 16 / 100, s * 14 / 100), Rgb(255, 255, 255),
                                  cv::FILLED, cv::LINE_AA);
                }));
    cv::imwrite(out + "/ar.png", Badge(128, Rgb(40, 150, 90), [](Mat& m, int s) { Label(m, s, "AR"); }));
    cv::imwrite(out + "/vr.png", Badge(128, Rgb(110, 70, 200), [](Mat& m, int s) { Label(m, s, "VR"); }));
    return 0;
}
