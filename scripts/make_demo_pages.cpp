// Draws the demo book's printed pages: each a different scene of random shapes, stripes-free and
// well spread, so each page is distinctive and tracks well. Deterministic (fixed seeds).

#include <cstdio>
#include <string>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_pages OUTPUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    const char* titles[] = {"Page 1: Planets", "Page 2: Volcano", "Page 3: Rocket", "Page 4: Garden"};
    for (int page = 0; page < 4; ++page) {
        cv::RNG rng(1000 + page * 7919);
        cv::Mat img(680, 480, CV_8UC3, cv::Scalar(245, 245, 245));
        for (int i = 0; i < 140; ++i) {
            cv::Scalar colour(rng.uniform(0, 230), rng.uniform(0, 230), rng.uniform(0, 230));
            cv::Point c(rng.uniform(0, img.cols), rng.uniform(60, img.rows));
            int r = rng.uniform(6, 34);
            switch (rng.uniform(0, 4)) {
            case 0: cv::circle(img, c, r, colour, rng.uniform(0, 2) ? -1 : 3, cv::LINE_AA); break;
            case 1: cv::rectangle(img, c, c + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), colour, -1); break;
            case 2: {
                std::vector<cv::Point> poly;
                for (int k = 0; k < 5; ++k) poly.push_back(c + cv::Point(rng.uniform(-r * 2, r * 2), rng.uniform(-r * 2, r * 2)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
                break;
            }
            default:
                cv::line(img, c, c + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), colour, rng.uniform(2, 6), cv::LINE_AA);
            }
        }
        cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, 54), cv::Scalar(40, 40, 40), -1);
        cv::putText(img, titles[page], cv::Point(16, 38), cv::FONT_HERSHEY_DUPLEX, 1.0, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
        cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, img.rows - 1), cv::Scalar(20, 20, 20), 4);
        std::string file = out + "/page" + std::to_string(page + 1) + ".png";
        if (!cv::imwrite(file, img, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    return 0;
}
