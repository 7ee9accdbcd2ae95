// Draws the frames of the demo book's page videos and writes them to stdout as raw BGR24, for
// make_demo_videos.sh to encode. Deterministic (fixed seeds).
//   make_demo_videos countdown|planets WIDTH HEIGHT FPS SECONDS

#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace {

// The size does two jobs: rounded, it is the radius of the dot, and in Planets it also sets how
// fast the star drifts, so bigger stars seem nearer.
struct Star {
    cv::Point2f p;
    float size;
};

// Positions are pixels within w by h, so a list suits only frames of that size. The values sit in
// braces, which C++ evaluates from left to right: x, y and size take their random numbers in that
// order, and the same seed gives the same sky.
std::vector<Star> Stars(int w, int h, int n, int seed) {
    cv::RNG rng(seed);
    std::vector<Star> s;
    for (int i = 0; i < n; ++i)
        s.push_back({{rng.uniform(0.f, float(w)), rng.uniform(0.f, float(h))}, rng.uniform(0.6f, 1.8f)});
    return s;
}

// The base is the middle of the body's lower edge. The shape is given in the rocket's own units
// with y pointing up, and P scales it and turns y over for the picture.
void DrawRocket(cv::Mat& img, cv::Point2f base, float scale, bool flame, float flicker) {
    auto P = [&](float x, float y) {
        return cv::Point(cvRound(base.x + x * scale), cvRound(base.y - y * scale));
    };
    // A flicker from 0 to 1 moves the outer tip from 22 to 30 units below the base and the inner
    // one from 12 to 17. The inner flame goes second, or the outer one would cover it.
    if (flame) {
        std::vector<cv::Point> f{P(-6, 0), P(6, 0), P(0, -22 - 8 * flicker)};
        cv::fillConvexPoly(img, f, cv::Scalar(0, 140, 255), cv::LINE_AA);
        std::vector<cv::Point> g{P(-3, 0), P(3, 0), P(0, -12 - 5 * flicker)};
        cv::fillConvexPoly(img, g, cv::Scalar(80, 230, 255), cv::LINE_AA);
    }
    std::vector<cv::Point> finL{P(-8, 0), P(-16, -4), P(-8, 16)}, finR{P(8, 0), P(16, -4), P(8, 16)};
    cv::fillConvexPoly(img, finL, cv::Scalar(40, 40, 200), cv::LINE_AA);
    cv::fillConvexPoly(img, finR, cv::Scalar(40, 40, 200), cv::LINE_AA);
    cv::rectangle(img, P(-8, 50), P(8, 0), cv::Scalar(235, 235, 240), cv::FILLED, cv::LINE_AA);
    std::vector<cv::Point> nose{P(-8, 50), P(8, 50), P(0, 72)};
    cv::fillConvexPoly(img, nose, cv::Scalar(40, 40, 220), cv::LINE_AA);
    cv::circle(img, P(0, 34), cvRound(4.5f * scale), cv::Scalar(200, 120, 40), cv::FILLED, cv::LINE_AA);
    cv::circle(img, P(0, 34), cvRound(4.5f * scale), cv::Scalar(90, 60, 30), 1, cv::LINE_AA);
}

void Caption(cv::Mat& img, const std::string& text, double scale) {
    int baseline = 0;
    // Measured with the thickness of the white text, so that text is what ends up centred.
    const cv::Size s = cv::getTextSize(text, cv::FONT_HERSHEY_DUPLEX, scale, 2, &baseline);
    const cv::Point at((img.cols - s.width) / 2, img.rows - 14);
    // The black copy, shifted and one pixel thicker, must come first: it is the shadow that keeps
    // the white letters readable on a pale ground.
    cv::putText(img, text, at + cv::Point(2, 2), cv::FONT_HERSHEY_DUPLEX, scale, cv::Scalar(0, 0, 0), 3,
                cv::LINE_AA);
    cv::putText(img, text, at, cv::FONT_HERSHEY_DUPLEX, scale, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
}

// A rocket on its pad, a countdown, and lift-off into the evening sky.
void Countdown(cv::Mat& img, double t, double seconds, const std::vector<Star>& stars) {
    const int w = img.cols, h = img.rows;
    // Seconds since lift-off, held at 0 for the first three, so whatever grows with it stands
    // still during the countdown.
    const double lift = std::max(0.0, t - 3.0);
    for (int y = 0; y < h; ++y) {  // evening sky, darker as the rocket climbs
        const double k = double(y) / h;
        // Reaches 1 at the end of the video: with 8 seconds, t = 5.5 gives 2.5 / 5 = 0.5.
        const double dark = std::min(1.0, lift / (seconds - 3.0));
        img.row(y).setTo(
            cv::Scalar(120 + 100 * k - 90 * dark, 60 + 90 * k - 50 * dark, 40 + 40 * k - 30 * dark));
    }
    for (const Star& s : stars)
        cv::circle(img, s.p, cvRound(s.size), cv::Scalar(230, 230, 255), cv::FILLED, cv::LINE_AA);
    // The ground sinks while the rocket climbs above it. Two seconds after lift-off the ground is
    // 48 pixels lower and the climb is 112, so the rocket stands 64 pixels higher in the picture.
    const float ground = h * 0.82f + float(lift * lift * 12.0);
    cv::rectangle(img, cv::Point(0, cvRound(ground)), cv::Point(w, h), cv::Scalar(60, 120, 70), cv::FILLED);
    cv::rectangle(img, cv::Point(w / 2 - 40, cvRound(ground) - 6), cv::Point(w / 2 + 40, cvRound(ground)),
                  cv::Scalar(90, 90, 100), cv::FILLED);
    const float climb = float(lift * lift * 28.0);
    const float flicker = float(0.5 + 0.5 * std::sin(t * 37.0));
    // The generator is seeded again for each frame, so a cloud keeps its random numbers and
    // spreads smoothly during the first second instead of jumping about.
    if (lift > 0) {  // smoke clouds at the pad
        cv::RNG rng(5);
        for (int i = 0; i < 14; ++i) {
            const float spread = float(std::min(1.0, lift)) * rng.uniform(10.f, 70.f);
            cv::circle(img,
                       cv::Point(cvRound(w / 2 + (i % 2 ? spread : -spread)),
                                 cvRound(ground - 6 - rng.uniform(0.f, 14.f))),
                       cvRound(8 + 10 * std::min(1.0, lift)), cv::Scalar(215, 215, 220), cv::FILLED,
                       cv::LINE_AA);
        }
    }
    // The 6 is the height of the pad. The engine lights at 2.8, a moment before the rocket moves.
    DrawRocket(img, {w / 2.0f, ground - 6 - climb}, 1.3f, t > 2.8, flicker);
    if (t < 3.0) {
        // Shows 3, 2, 1 for t from 0, 1 and 2; each digit starts at scale 2.6 and shrinks toward
        // 1.6 within its second.
        const std::string n = std::to_string(3 - int(t));
        const double pulse = 1.0 - std::fmod(t, 1.0);
        cv::putText(img, n, cv::Point(w / 2 + 50, h / 2), cv::FONT_HERSHEY_DUPLEX, 1.6 + pulse,
                    cv::Scalar(60, 220, 255), 3, cv::LINE_AA);
    }
    Caption(img, t < 3.0 ? "Countdown..." : "Lift off!", 0.8);
}

// The rocket flies past the Moon to a ringed planet.
void Planets(cv::Mat& img, double t, double seconds, const std::vector<Star>& stars) {
    const int w = img.cols, h = img.rows;
    img.setTo(cv::Scalar(40, 12, 10));
    for (const Star& s : stars) {
        cv::Point2f p = s.p;
        // fmod keeps the sign of its argument, so four widths are added to keep it positive. That
        // holds while a star has drifted less than four widths; at size 1.8 the drift is 54 pixels
        // a second.
        p.x = std::fmod(p.x - float(t * 30.0 * s.size) + w * 4.0f, float(w));
        cv::circle(img, p, cvRound(s.size), cv::Scalar(235, 235, 255), cv::FILLED, cv::LINE_AA);
    }
    const double k = t / seconds;
    const cv::Point moon(cvRound(w * (0.78 - 0.9 * k)), cvRound(h * 0.32));
    cv::circle(img, moon, 26, cv::Scalar(200, 205, 210), cv::FILLED, cv::LINE_AA);
    for (auto c : {cv::Point(-8, -6), cv::Point(9, 5), cv::Point(-3, 12)})
        cv::circle(img, moon + c, 5, cv::Scalar(160, 165, 170), cv::FILLED, cv::LINE_AA);
    const cv::Point saturn(cvRound(w * (1.35 - 0.75 * k)), cvRound(h * 0.55));
    // The far half of the ring, then the globe, then the near half: this order makes the ring pass
    // behind and in front.
    cv::ellipse(img, saturn, cv::Size(62, 16), -12, 180, 360, cv::Scalar(150, 200, 230), 5, cv::LINE_AA);
    cv::circle(img, saturn, 34, cv::Scalar(90, 170, 230), cv::FILLED, cv::LINE_AA);
    cv::ellipse(img, saturn, cv::Size(62, 16), -12, 0, 180, cv::Scalar(150, 200, 230), 5, cv::LINE_AA);
    const float bob = float(6.0 * std::sin(t * 2.5));
    DrawRocket(img, {w * 0.3f, h * 0.62f + bob}, 1.0f, true, float(0.5 + 0.5 * std::sin(t * 41.0)));
    Caption(img, k < 0.5 ? "Past the Moon..." : "...all the way to Saturn!", 0.7);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: make_demo_videos countdown|planets WIDTH HEIGHT FPS SECONDS\n");
        return 2;
    }
    const std::string which = argv[1];
    const int w = std::stoi(argv[2]), h = std::stoi(argv[3]), fps = std::stoi(argv[4]);
    const double seconds = std::stod(argv[5]);
    const auto stars = Stars(w, h, 60, which == "planets" ? 21 : 9);
    // One picture serves for all frames, as both scenes repaint the whole background first. A
    // newly made Mat has no gaps between its rows, so a single write can send it.
    cv::Mat img(h, w, CV_8UC3);
    // Time starts at 0 and stops one frame short of the end: 10 seconds at 25 frames make 250
    // frames, the last at 9.96.
    const int frames = int(std::lround(seconds * fps));
    for (int f = 0; f < frames; ++f) {
        const double t = double(f) / fps;
        if (which == "countdown")
            Countdown(img, t, seconds, stars);
        else
            Planets(img, t, seconds, stars);
        // Raw frames carry no headers, so a partly written one would shift all that follow; a
        // short write ends the run instead.
        if (std::fwrite(img.data, 1, img.total() * img.elemSize(), stdout) != img.total() * img.elemSize())
            return 1;
    }
    return 0;
}
