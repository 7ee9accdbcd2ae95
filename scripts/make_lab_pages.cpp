// Draws the demo book's "Around the world" and "Science lab" pages: random shapes spread over the
// page (so each page is distinctive and tracks well), a title band, and a printed picture of what
// the page leads to; and the pictures of the pages' items (the spin button, the 360 window) and
// of the lab hub's frame outline. Deterministic (fixed seeds).

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

// Ellipses of half-width |k|·r/3 serve as meridians, and k = 0 collapses to a straight vertical
// line. With r = 70 the half-widths are 46, 23 and 0; k and -k give the same ellipse.
void Globe(cv::Mat& img, cv::Point c, int r) {
    cv::circle(img, c, r, cv::Scalar(200, 120, 40), -1, cv::LINE_AA);
    for (int k = -2; k <= 2; ++k) {
        cv::ellipse(img, c, cv::Size(std::abs(k) * r / 3, r), 0, 0, 360, cv::Scalar(255, 230, 200), 2, cv::LINE_AA);
        const int y = c.y + k * r / 3;
        // Half the chord of the circle at this height, so each parallel ends on the rim. With r =
        // 70 and k = 2 the offset is 46 and half is 52.
        const int half = int(std::sqrt(double(r * r - (k * r / 3) * (k * r / 3))));
        cv::line(img, {c.x - half, y}, {c.x + half, y}, cv::Scalar(255, 230, 200), 2, cv::LINE_AA);
    }
    // The rim goes on last so it covers the ends of the grid lines.
    cv::circle(img, c, r, cv::Scalar(60, 40, 20), 4, cv::LINE_AA);
}

// All proportions derive from h, the full height, centred on c. With h = 150 the neck is 18 to
// each side, the shoulder sits 25 above c and the base reaches 75 to each side.
void Flask(cv::Mat& img, cv::Point c, int h) {
    const std::vector<cv::Point> body = {{c.x - h / 8, c.y - h / 2}, {c.x + h / 8, c.y - h / 2}, {c.x + h / 8, c.y - h / 6},
                                         {c.x + h / 2, c.y + h / 2}, {c.x - h / 2, c.y + h / 2}, {c.x - h / 8, c.y - h / 6}};
    // The surface is h/3 wide to each side at h/4 below c. For h = 150 that is 50, just inside the
    // wall, which is about 53 out at that height.
    const std::vector<cv::Point> liquid = {{c.x - h / 3, c.y + h / 4}, {c.x + h / 3, c.y + h / 4},
                                           {c.x + h / 2, c.y + h / 2}, {c.x - h / 2, c.y + h / 2}};
    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{liquid}, cv::Scalar(180, 60, 200), cv::LINE_AA);
    // Drawn after the liquid so the dark glass line covers its edges.
    cv::polylines(img, std::vector<std::vector<cv::Point>>{body}, true, cv::Scalar(40, 40, 40), 4, cv::LINE_AA);
    // Bubbles step right by h/12, odd ones sit h/8 higher, and radii cycle through 6, 9 and 12.
    for (int i = 0; i < 5; ++i)
        cv::circle(img, {c.x - h / 6 + i * h / 12, c.y + h / 6 - (i % 2) * h / 8}, 6 + i % 3 * 3, cv::Scalar(220, 140, 240), 2,
                   cv::LINE_AA);
}

}  // namespace

// Reports a failure on stderr and success on stdout, and leaves it to the caller to stop. Level 9
// costs time but no quality, because PNG is lossless.
bool Write(const std::string& file, const cv::Mat& img) {
    if (!cv::imwrite(file, img, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

// Round item pictures with an alpha channel: a circular arrow, and a window with "360" in it.
bool Icons(const std::string& out) {
    const int n = 256;
    cv::Mat spin(n, n, CV_8UC4, cv::Scalar(0, 0, 0, 0)), window(n, n, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::circle(spin, {n / 2, n / 2}, n / 2 - 4, cv::Scalar(40, 170, 250, 255), -1, cv::LINE_AA);
    cv::ellipse(spin, {n / 2, n / 2}, {n / 3, n / 3}, 0, 30, 320, cv::Scalar(255, 255, 255, 255), 18, cv::LINE_AA);
    // The arc starts at 30 degrees, about 0.52 radians, so the head is anchored there. Angles run
    // clockwise because y points down, which puts this point at (201, 170), in the lower right.
    const cv::Point tip(n / 2 + int(n / 3 * std::cos(0.52)), n / 2 + int(n / 3 * std::sin(0.52)));
    const std::vector<cv::Point> head = {tip + cv::Point(-30, -4), tip + cv::Point(24, -22), tip + cv::Point(14, 34)};
    cv::fillPoly(spin, std::vector<std::vector<cv::Point>>{head}, cv::Scalar(255, 255, 255, 255), cv::LINE_AA);
    cv::circle(window, {n / 2, n / 2}, n / 2 - 4, cv::Scalar(120, 60, 30, 255), -1, cv::LINE_AA);
    // The smaller disc leaves a 22 pixel rim of the darker colour showing.
    cv::circle(window, {n / 2, n / 2}, n / 2 - 26, cv::Scalar(240, 200, 90, 255), -1, cv::LINE_AA);
    cv::putText(window, "360", {n / 2 - 74, n / 2 + 26}, cv::FONT_HERSHEY_DUPLEX, 2.4, cv::Scalar(255, 255, 255, 255), 6,
                cv::LINE_AA);
    cv::Mat frame(64, 64, CV_8UC4, cv::Scalar(255, 255, 255, 255));
    // The chain stops at the first picture that cannot be written.
    return Write(out + "/spin.png", spin) && Write(out + "/window.png", window) && Write(out + "/frame.png", frame);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_lab_pages PAGES_DIR PICTURES_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    if (!Icons(argv[2])) return 1;
    // Both arrays are indexed by page, so they and the loop bound have to change together.
    const char* names[] = {"world", "lab"};
    const char* titles[] = {"Page 5: Around the World", "Page 6: Science Lab"};
    for (int page = 0; page < 2; ++page) {
        // Each page seeds its own generator, so editing one page leaves the other alone. Within a
        // page, an added or removed draw changes all the shapes after it.
        cv::RNG rng(77000 + page * 104729);
        cv::Mat img(680, 480, CV_8UC3, cv::Scalar(245, 245, 245));
        for (int i = 0; i < 140; ++i) {
            cv::Scalar colour(rng.uniform(0, 230), rng.uniform(0, 230), rng.uniform(0, 230));
            // The upper bound is exclusive, so centres stay inside the image. Starting at 60 keeps
            // them below the title band, though a shape may still reach into it.
            cv::Point c(rng.uniform(0, img.cols), rng.uniform(60, img.rows));
            int r = rng.uniform(6, 34);
            // The draw gives 0 to 3, so default handles exactly the value 3.
            switch (rng.uniform(0, 4)) {
            case 0: cv::circle(img, c, r, colour, rng.uniform(0, 2) ? -1 : 3, cv::LINE_AA); break;
            case 1: cv::rectangle(img, c, c + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), colour, -1); break;
            case 2: {
                std::vector<cv::Point> poly;
                // The corners are unordered, so the polygon may cross itself and come out as a
                // jagged shape.
                for (int k = 0; k < 5; ++k) poly.push_back(c + cv::Point(rng.uniform(-r * 2, r * 2), rng.uniform(-r * 2, r * 2)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
                break;
            }
            default:
                cv::line(img, c, c + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), colour, rng.uniform(2, 6), cv::LINE_AA);
            }
        }
        // The printed picture, on a white card in the lower middle of the page.
        cv::rectangle(img, cv::Point(150, 420), cv::Point(330, 600), cv::Scalar(255, 255, 255), -1);
        cv::rectangle(img, cv::Point(150, 420), cv::Point(330, 600), cv::Scalar(30, 30, 30), 3);
        // Both drawings fit the 180 pixel card: the globe leaves 20 pixels on each side and the
        // flask spans 440 to 590 vertically.
        if (page == 0)
            Globe(img, {240, 510}, 70);
        else
            Flask(img, {240, 515}, 150);
        // Painted after the shapes, so whatever strayed into the top 55 rows is hidden behind the
        // title.
        cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, 54), cv::Scalar(40, 40, 40), -1);
        cv::putText(img, titles[page], cv::Point(16, 38), cv::FONT_HERSHEY_DUPLEX, 1.0, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
        cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, img.rows - 1), cv::Scalar(20, 20, 20), 4);
        if (!Write(out + "/" + names[page] + ".png", img)) return 1;
    }
    return 0;
}
