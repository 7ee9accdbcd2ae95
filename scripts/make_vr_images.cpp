// Draws the demo book's VR pictures (content/demo/assets/vr): Neptune and Triton as wrapped
// textures, a star field for the sky box, the portal's vortex, the floating back button, the
// reticle ring and the four frames of the headset warning.
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// Directory every picture goes to; main sets it before the first drawing call, because Save builds
// its path from it.
std::string out;

// Writes one picture as PNG at the strongest compression, which is lossless and costs only time.
// The directory must already exist, since imwrite creates none; when imwrite returns false the
// path goes to stderr and the run carries on with the next picture.
void Save(const std::string& name, const cv::Mat& m) {
    const std::string path = out + "/" + name;
    if (!cv::imwrite(path, m, {cv::IMWRITE_PNG_COMPRESSION, 9})) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

cv::Vec3b Mix(cv::Vec3b a, cv::Vec3b b, double t) {
    return cv::Vec3b(cv::saturate_cast<uchar>(a[0] + (b[0] - a[0]) * t), cv::saturate_cast<uchar>(a[1] + (b[1] - a[1]) * t),
                     cv::saturate_cast<uchar>(a[2] + (b[2] - a[2]) * t));
}

// Wrapped round a sphere (u round the equator, v pole to pole): soft bands of blue, a dark storm
// and white streaks of cloud.
void Neptune() {
    cv::Mat m(256, 512, CV_8UC3);
    const cv::Vec3b deep(170, 90, 40), light(235, 170, 95), pale(245, 215, 170);  // BGR
    for (int y = 0; y < m.rows; ++y) {
        // Angle from the top pole, taken at the pixel's centre, so it runs from just above 0 to
        // just below pi.
        const double lat = (y + 0.5) / m.rows * M_PI;
        const double band = 0.5 + 0.5 * std::sin(lat * 9.0 + std::sin(lat * 3.0) * 1.5);
        for (int x = 0; x < m.cols; ++x) {
            // Three whole periods across the width, so the left and right edges meet without a
            // seam once wrapped; the lat term shifts the ripple from row to row.
            const double wave = 0.08 * std::sin(x * 2 * M_PI / m.cols * 3 + lat * 5);
            // band * 0.7 + wave can range from -0.08 to 0.78, so the clamp matters at the low end,
            // where Mix would otherwise go past deep.
            m.at<cv::Vec3b>(y, x) = Mix(deep, light, std::clamp(band * 0.7 + wave, 0.0, 1.0));
        }
    }
    cv::ellipse(m, cv::Point(330, 150), cv::Size(34, 18), 0, 0, 360, cv::Scalar(110, 50, 20), cv::FILLED, cv::LINE_AA);
    cv::ellipse(m, cv::Point(330, 138), cv::Size(30, 5), 0, 0, 360, cv::Scalar(250, 235, 220), cv::FILLED, cv::LINE_AA);
    // Centres run from x = 60 to 460 and the half width is 26, so no streak reaches the edges
    // where the texture joins.
    for (int i = 0; i < 6; ++i)
        cv::ellipse(m, cv::Point(60 + i * 80, 70 + (i % 3) * 45), cv::Size(26, 3), 0, 0, 360, cv::Scalar(pale), cv::FILLED,
                    cv::LINE_AA);
    cv::GaussianBlur(m, m, cv::Size(5, 5), 0);
    Save("neptune.png", m);
}

void Triton() {
    cv::Mat m(128, 256, CV_8UC3, cv::Scalar(190, 195, 215));
    // The fixed seed makes repeated runs of the same build draw the same spots; changing the order
    // of the draws changes the picture.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 255), y(0, 127), r(2, 9), shade(150, 230);
    for (int i = 0; i < 90; ++i) {
        const int s = shade(rng);
        // With s from 150 to 230 the channels stay within 140 and 245, red highest for a warm
        // grey. Spots near the border are clipped, not carried over to the other side.
        cv::circle(m, cv::Point(x(rng), y(rng)), r(rng), cv::Scalar(s - 10, s, s + 15), cv::FILLED, cv::LINE_AA);
    }
    cv::GaussianBlur(m, m, cv::Size(3, 3), 0);
    Save("triton.png", m);
}

void Stars() {
    cv::Mat m(512, 512, CV_8UC3, cv::Scalar(30, 10, 8));
    for (int y = 0; y < m.rows; ++y)  // a faint purple haze across the middle
        for (int x = 0; x < m.cols; ++x) {
            // Bell curve around a centre line that waves 60 rows up and down: d is 1 on the line
            // and about 0.37 at 120 rows from it.
            const double d = std::exp(-std::pow((y - 256 + 60 * std::sin(x / 80.0)) / 120.0, 2));
            // On the centre line this lifts the base (30, 10, 8) to (70, 18, 38), so the haze
            // never nears overflow.
            m.at<cv::Vec3b>(y, x) += cv::Vec3b(uchar(40 * d), uchar(8 * d), uchar(30 * d));
        }
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pos(0, 511), bright(90, 255), big(0, 40);
    for (int i = 0; i < 700; ++i) {
        const int b = bright(rng);
        // One value in 41 gives the larger radius, so about 17 of the 700 stars are big.
        const int radius = big(rng) == 0 ? 2 : 1;
        cv::circle(m, cv::Point(pos(rng), pos(rng)), radius, cv::Scalar(b, b, std::min(255, b + 20)), cv::FILLED, cv::LINE_AA);
    }
    Save("stars.png", m);
}

// The portal: a vortex of violet and blue arms turning into a bright centre, clear outside.
void Portal() {
    cv::Mat m(256, 256, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // 127.5 is the middle of the 256 pixels, so columns 0 and 255 map to exactly -1 and 1,
            // and r = 1 is the circle touching the edges.
            const double dx = (x - 127.5) / 127.5, dy = (y - 127.5) / 127.5, r = std::sqrt(dx * dx + dy * dy);
            if (r > 1) continue;
            // The whole factor 4 gives four arms and keeps the pattern continuous where atan2
            // jumps from pi to -pi; 9 * r turns the phase with distance and so bends the arms into
            // a spiral.
            const double a = std::atan2(dy, dx), arm = 0.5 + 0.5 * std::cos(4 * a + 9 * r);
            const cv::Vec3b violet(200, 60, 140), blue(255, 160, 60), white(255, 245, 240);
            cv::Vec3b c = Mix(violet, blue, arm);
            // White fades out by r = 1 / 2.2, about 0.45; at r = 0.2 the share is 0.56 squared,
            // about 31%. The max keeps the square from growing again further out.
            c = Mix(c, white, std::pow(std::max(0.0, 1 - r * 2.2), 2));
            // Opaque up to 0.9, then a linear fade to the rim: r = 0.95 gives half alpha.
            const double alpha = r > 0.9 ? (1 - r) / 0.1 : 1;
            m.at<cv::Vec4b>(y, x) = cv::Vec4b(c[0], c[1], c[2], uchar(255 * alpha));
        }
    Save("portal.png", m);
}

void BackButton() {
    cv::Mat m(256, 256, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(m, cv::Point(128, 128), 120, cv::Scalar(60, 150, 250, 255), cv::FILLED, cv::LINE_AA);
    // The stroke is centred on radius 120, so it reaches 124 and leaves 4 pixels clear inside the
    // canvas.
    cv::circle(m, cv::Point(128, 128), 120, cv::Scalar(255, 255, 255, 255), 8, cv::LINE_AA);
    const cv::Point head[] = {{56, 128}, {128, 62}, {128, 194}};
    cv::fillConvexPoly(m, head, 3, cv::Scalar(255, 255, 255, 255), cv::LINE_AA);
    // The shaft starts at x = 120, inside the head that ends at 128, so the two white shapes join
    // without a gap.
    cv::rectangle(m, cv::Point(120, 103), cv::Point(196, 153), cv::Scalar(255, 255, 255, 255), cv::FILLED, cv::LINE_AA);
    Save("back.png", m);
}

// Draws two rings about the same centre on equal canvases, so they line up when laid over each
// other: the first covers radii 47 to 57, the second starts at 49.
void Reticle() {
    cv::Mat m(128, 128, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(m, cv::Point(64, 64), 52, cv::Scalar(255, 255, 255, 255), 10, cv::LINE_AA);
    Save("reticle.png", m);
    cv::Mat fill(128, 128, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(fill, cv::Point(64, 64), 60, cv::Scalar(80, 220, 255, 255), 22, cv::LINE_AA);
    Save("reticle-fill.png", fill);
}

// The headset warning: the phone, the phone over the open headset, the phone going in, the
// headset closed with a tick. Drawn on a soft card so each frame reads at a glance.
void Warning() {
    for (int frame = 0; frame < 4; ++frame) {
        cv::Mat m(256, 256, CV_8UC4, cv::Scalar(0, 0, 0, 0));
        cv::rectangle(m, cv::Rect(8, 8, 240, 240), cv::Scalar(250, 240, 235, 255), cv::FILLED, cv::LINE_AA);
        const cv::Scalar headset(90, 110, 140, 255), phone(60, 50, 45, 255), screen(250, 200, 120, 255);
        // The headset is drawn before the phone, so where they overlap the phone lies in front.
        if (frame > 0) {
            cv::rectangle(m, cv::Rect(48, 130, 160, 80), headset, cv::FILLED, cv::LINE_AA);
            cv::circle(m, cv::Point(95, 170), 18, cv::Scalar(40, 40, 40, 255), cv::FILLED, cv::LINE_AA);
            cv::circle(m, cv::Point(161, 170), 18, cv::Scalar(40, 40, 40, 255), cv::FILLED, cv::LINE_AA);
        }
        // Top edge of the phone, or of the headset's lid in the last frame. In frame 2 the phone
        // spans 100 to 134 and so dips into the headset, whose top is at 130; the lid, 122 to 134,
        // overlaps it likewise.
        const int py = frame == 0 ? 80 : frame == 1 ? 40 : frame == 2 ? 100 : 122;
        if (frame < 3) {
            cv::rectangle(m, cv::Rect(58, py, 140, 34), phone, cv::FILLED, cv::LINE_AA);
            cv::rectangle(m, cv::Rect(64, py + 5, 128, 24), screen, cv::FILLED, cv::LINE_AA);
        } else {
            cv::rectangle(m, cv::Rect(48, py, 160, 12), headset, cv::FILLED, cv::LINE_AA);
            cv::line(m, cv::Point(92, 70), cv::Point(118, 96), cv::Scalar(80, 180, 60, 255), 14, cv::LINE_AA);
            // Starts where the first stroke ends, at (118, 96), so the two form one tick.
            cv::line(m, cv::Point(118, 96), cv::Point(168, 40), cv::Scalar(80, 180, 60, 255), 14, cv::LINE_AA);
        }
        if (frame == 1) {
            // Points down into the gap between the raised phone, which ends at 74, and the headset
            // at 130.
            const cv::Point tip[] = {{128, 122}, {110, 96}, {146, 96}};
            cv::fillConvexPoly(m, tip, 3, cv::Scalar(60, 150, 250, 255), cv::LINE_AA);
        }
        Save("warning" + std::to_string(frame) + ".png", m);
    }
}

}  // namespace

// Takes the output directory as its one argument and exits with 2 otherwise. The drawing calls
// share nothing but out, so their order is free.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_vr_images OUT_DIR\n");
        return 2;
    }
    out = argv[1];
    Neptune();
    Triton();
    Stars();
    Portal();
    BackButton();
    Reticle();
    Warning();
    return 0;
}
