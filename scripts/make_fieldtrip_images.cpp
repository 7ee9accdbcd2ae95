// Draws the pictures of the demo book's field trips (content/demo/assets/trips): skies as
// equirectangular panoramas, tiling ground and rock textures, height maps for the terrains,
// particle sprites, the binoculars frame, the gallery's photos in their white frames (from NASA
// pictures that Debian's xplanet-images ships, public domain), the portal icons, and the four
// printed pages the portals stand on. Deterministic (fixed seeds).
//   make_fieldtrip_images ASSETS_DIR PAGES_DIR XPLANET_IMAGES_DIR

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Set once by main before anything is drawn; the functions below build their paths from them.
std::string out, pages, xplanet;
// Only ever goes from false to true. Drawing carries on after an error, so one run reports all the
// files that could not be read or written, and main turns the flag into the exit status.
bool failed = false;

// A quality of 0 means PNG options. The format itself comes from the name's extension, so pass a
// quality with .jpg names and leave it out for .png. Names may hold a subfolder, which must exist
// already, since imwrite creates none.
void Save(const std::string& name, const cv::Mat& m, int jpegQuality = 0) {
    const std::string path = out + "/" + name;
    std::vector<int> params = jpegQuality ? std::vector<int>{cv::IMWRITE_JPEG_QUALITY, jpegQuality}
                                          : std::vector<int>{cv::IMWRITE_PNG_COMPRESSION, 9};
    if (!cv::imwrite(path, m, params)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        failed = true;
    }
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// BGR colours from RGB in 0..1, as the pictures are written.
cv::Vec3f Rgb(double r, double g, double b) { return cv::Vec3f(float(b), float(g), float(r)); }
// The clamp on t is part of the contract: callers pass values below 0 or above 1 to get a flat
// stretch of a or b at either end.
cv::Vec3f Mix(const cv::Vec3f& a, const cv::Vec3f& b, double t) { return a + (b - a) * float(Clamp01(t)); }
// Only scales to 0..255. The channels were already put in blue, green, red order by Rgb, so they
// must not be swapped again.
cv::Scalar Bgr(const cv::Vec3f& c) { return cv::Scalar(c[0] * 255, c[1] * 255, c[2] * 255); }

// Smooth value noise in 0..1 that tiles (it wraps at the edges): octaves of random grids
// enlarged with cubic interpolation from a 3 x 3 tiling, the middle tile kept.
cv::Mat Noise(int w, int h, int octaves, uint64_t seed, int cells = 4) {
    cv::RNG rng(seed);
    cv::Mat sum(h, w, CV_32F, cv::Scalar(0));
    double amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the cells. The row count follows the picture's shape so that cells
        // stay about square: 6 cells on 1024 x 512 give grids of 6 x 3, then 12 x 6, and at least
        // one row is kept.
        const int cx = cells << o, cy = std::max(1, int(std::lround(double(cells << o) * h / w)));
        cv::Mat grid(cy, cx, CV_32F);
        rng.fill(grid, cv::RNG::UNIFORM, 0, 1);
        cv::Mat tiled;
        // With copies all round it, the middle tile is interpolated at its edges from the values
        // on the opposite side; this is what makes the result wrap without a seam.
        cv::repeat(grid, 3, 3, tiled);
        cv::Mat big;
        cv::resize(tiled, big, cv::Size(w * 3, h * 3), 0, 0, cv::INTER_CUBIC);
        sum += big(cv::Rect(w, h, w, h)) * amp;
        total += amp;
        amp *= 0.5;
    }
    // Divides by the sum of the weights, 1.875 for four octaves, to bring the sum back to about
    // 0..1. Cubic interpolation can overshoot slightly, which the clamp in Mix and saturate_cast
    // absorb when colours are made.
    sum /= total;
    return sum;
}

// A texture whose every pixel is `colour(x, y, n)`, n the tiling noise there.
cv::Mat Paint(int w, int h, const cv::Mat& n, const std::function<cv::Vec3f(int, int, float)>& colour) {
    // The noise must be a CV_32F picture of at least w by h, since it is read at the same x and y
    // as the pixel being painted.
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colours come back as blue, green, red in 0..1; values outside that are cut off by
            // saturate_cast, not wrapped round.
            const cv::Vec3f c = colour(x, y, n.at<float>(y, x));
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(c[0] * 255), cv::saturate_cast<uchar>(c[1] * 255),
                                              cv::saturate_cast<uchar>(c[2] * 255));
        }
    return m;
}

// An equirectangular sky: `at(elevation in degrees, azimuth in degrees)` gives the colour.
cv::Mat Sky(int w, int h, const std::function<cv::Vec3f(double, double, int, int)>& at) {
    cv::Mat m(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        // Taken at the middle of the row. With 512 rows it runs from 89.82 down to -89.82 and
        // passes 0 between rows 255 and 256, so no row lies exactly on the horizon.
        const double elevation = 90.0 - (y + 0.5) / h * 180.0;
        for (int x = 0; x < w; ++x) {
            // The left and right edges are the same direction, 0 and 360 degrees, so anything
            // painted here should match across them, as tiling noise does.
            const double azimuth = (x + 0.5) / w * 360.0;
            const cv::Vec3f c = at(elevation, azimuth, x, y);
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(c[0] * 255), cv::saturate_cast<uchar>(c[1] * 255),
                                              cv::saturate_cast<uchar>(c[2] * 255));
        }
    }
    return m;
}

// The count is the number of tries, not of stars drawn: those below the limit are dropped. With a
// limit of -2 degrees about 52 of 100 remain; the default of -90 keeps them all.
void Stars(cv::Mat& m, int count, uint64_t seed, double belowHorizon = -90) {
    cv::RNG rng(seed);
    for (int i = 0; i < count; ++i) {
        // Evenly over the sphere, not over the picture: fewer rows' worth near the poles.
        const double elevation = std::asin(rng.uniform(-1.0, 1.0)) * 180 / M_PI;
        const int x = rng.uniform(0, m.cols), y = std::clamp(int((90.0 - elevation) / 180.0 * m.rows), 0, m.rows - 1);
        // A dropped star has used two random numbers and a drawn one uses four, so changing the
        // limit also changes the stars that follow.
        if (elevation < belowHorizon) continue;
        // The cube makes faint stars common and bright ones rare: half of them fall below 0.125,
        // and only about one in twenty passes the 0.85 that earns a radius of 2.
        const double b = std::pow(rng.uniform(0.0, 1.0), 3.0);
        const double tint = rng.uniform(0.0, 1.0);
        const cv::Vec3f c = Mix(Rgb(0.75, 0.82, 1.0), Rgb(1.0, 0.9, 0.75), tint) * float(0.35 + 0.65 * b);
        // Stars near the poles are stretched by the projection: wider there.
        const int r = b > 0.85 ? 2 : 1;
        // The floor of 0.15 stops the width from growing without end at the poles: the stretch is
        // at most 6.7, so a star of radius 2 becomes 13 pixels wide each way.
        const double stretch = 1.0 / std::max(0.15, std::cos(elevation * M_PI / 180));
        cv::ellipse(m, cv::Point(x, y), cv::Size(int(std::lround(r * stretch)), r), 0, 0, 360, Bgr(c), cv::FILLED,
                    cv::LINE_AA);
    }
}

// A soft round sprite: white (or `tint`) with an alpha falling off from the middle.
cv::Mat Sprite(int size, double hardness, const cv::Vec3f& tint = Rgb(1, 1, 1)) {
    cv::Mat m(size, size, CV_8UC4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5) / size * 2 - 1, dy = (y + 0.5) / size * 2 - 1;
            const double d = std::sqrt(dx * dx + dy * dy);
            // From the rim outwards the inner clamp gives 0, so the corners are clear. A lower
            // hardness raises the power and draws the light inwards: halfway out, the alpha is
            // about 0.22 at hardness 0.6 and 0.09 at 0.2.
            const double a = Clamp01(std::pow(Clamp01(1 - d), 1.0 + 3.0 * (1 - hardness)));
            m.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(tint[0] * 255), uchar(tint[1] * 255), uchar(tint[2] * 255),
                                              cv::saturate_cast<uchar>(a * 255));
        }
    return m;
}

// Expects values in 0..1; anything outside is cut off at black or white.
cv::Mat Grey(const cv::Mat& f) {
    cv::Mat g;
    f.convertTo(g, CV_8U, 255);
    return g;
}

// ---- shared ----

void Shared() {
    Save("glow.png", Sprite(64, 0.2));
    Save("spark.png", [] {
        cv::Mat m = Sprite(64, 0.05);
        // A four-pointed twinkle over the soft dot.
        cv::Mat cross(64, 64, CV_8U, cv::Scalar(0));
        cv::line(cross, {32, 2}, {32, 61}, cv::Scalar(255), 2, cv::LINE_AA);
        cv::line(cross, {2, 32}, {61, 32}, cv::Scalar(255), 2, cv::LINE_AA);
        cv::GaussianBlur(cross, cross, cv::Size(5, 5), 0);
        // Takes the larger of the two alphas, so the cross shows beyond the dot without making
        // their overlap brighter. The colour is white throughout and needs no change.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) m.at<cv::Vec4b>(y, x)[3] = std::max(m.at<cv::Vec4b>(y, x)[3], cross.at<uchar>(y, x));
        return m;
    }());
    // Smoke: a lumpy puff, lighter at the top.
    cv::Mat puff(128, 128, CV_8UC4);
    const cv::Mat n = Noise(128, 128, 4, 31, 3);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const double dx = (x + 0.5) / 64 - 1, dy = (y + 0.5) / 64 - 1;
            // The noise moves each point up to about 0.3 nearer or farther, which turns the round
            // outline into a lumpy one.
            const double d = std::sqrt(dx * dx + dy * dy) + (n.at<float>(y, x) - 0.5) * 0.6;
            // Full strength within a distance of 0.375, then falling to nothing at 1. Squaring it
            // below softens the edge, and the factor 230 keeps even the middle slightly
            // see-through.
            const double a = Clamp01((1 - d) * 1.6);
            const uchar shade = cv::saturate_cast<uchar>(200 + 55 * (1 - (y / 128.0)) - 40 * n.at<float>(y, x));
            puff.at<cv::Vec4b>(y, x) = cv::Vec4b(shade, shade, shade, cv::saturate_cast<uchar>(a * a * 230));
        }
    Save("smoke.png", puff);
    Save("drop.png", Sprite(32, 0.6, Rgb(0.75, 0.9, 1.0)));
    // The Earth, shared by the descent and the Moon's sky: NASA's Blue Marble as xplanet ships it.
    cv::Mat earth = cv::imread(xplanet + "/earth.jpg");
    // A missing picture is reported and its output left out, but the other pictures are still
    // made.
    if (earth.empty()) {
        std::fprintf(stderr, "cannot read %s/earth.jpg (xplanet-images)\n", xplanet.c_str());
        failed = true;
    } else {
        // Brings the map to the 2:1 shape of an equirectangular picture. INTER_AREA averages the
        // source pixels when shrinking, which avoids flicker and jagged detail.
        cv::resize(earth, earth, cv::Size(1024, 512), 0, 0, cv::INTER_AREA);
        Save("earth.jpg", earth, 88);
    }
}

// ---- cave ----

void Cave() {
    const cv::Mat n = Noise(512, 512, 6, 11, 4), cracks = Noise(512, 512, 3, 12, 8);
    Save("cave/rock.jpg", Paint(512, 512, n, [&](int x, int y, float v) {
             const float c = cracks.at<float>(y, x);
             // The places where this second noise passes through 0.5 form winding lines; a narrow
             // band round them is darkened. A value of 0.51 lies in a vein, 0.53 does not.
             const float vein = std::abs(c - 0.5f) < 0.02f ? 0.55f : 1.0f;
             // Stretches the contrast about the middle: 0.5 stays 0.5, while noise below about
             // 0.12 or above 0.88 reaches the darkest or lightest colour.
             return Mix(Rgb(0.22, 0.17, 0.14), Rgb(0.62, 0.52, 0.42), v * 1.3 - 0.15) * vein;
         }),
         85);
    const cv::Mat f = Noise(512, 512, 5, 13, 6);
    Save("cave/floor.jpg", Paint(512, 512, f, [&](int, int, float v) {
             // The sudden step gives pebbles their hard edge: 0.61 stays as it is, but 0.63 jumps
             // to 0.88.
             const double pebble = v > 0.62 ? 0.25 : 0.0;
             return Mix(Rgb(0.2, 0.17, 0.15), Rgb(0.45, 0.4, 0.34), v + pebble);
         }),
         85);
    // A glowing mineral band for the crystals' emission.
    cv::Mat crystal(64, 64, CV_8UC3);
    // Blue varies down the picture between 145 and 255, green across it between 60 and 180, and
    // red is constant.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            crystal.at<cv::Vec3b>(y, x) =
                cv::Vec3b(cv::saturate_cast<uchar>(200 + 55 * std::sin(y * 0.3)), cv::saturate_cast<uchar>(120 + 60 * std::sin(x * 0.2)), 90);
    Save("cave/crystal.png", crystal);
}

// ---- safari ----

void Savanna() {
    // The same size as the sky, so the painter can read it with the sky's own x and y; because it
    // wraps, the clouds meet where 360 degrees joins 0.
    const cv::Mat clouds = Noise(1024, 512, 6, 21, 6);
    cv::Mat sky = Sky(1024, 512, [&](double el, double az, int x, int y) {
        const cv::Vec3f top = Rgb(0.2, 0.45, 0.85), horizon = Rgb(0.85, 0.88, 0.9), ground = Rgb(0.55, 0.45, 0.25);
        // Leaves before the power below, which has no real result for a negative elevation. The
        // ground reaches its final colour 20 degrees down.
        if (el < 0) return Mix(Rgb(0.62, 0.52, 0.3), ground, -el / 20);
        cv::Vec3f c = Mix(horizon, top, std::pow(el / 90, 0.5));
        // A warm sun low in the east and its glow.
        const double sunAz = 70, sunEl = 28;
        // A degree of azimuth covers less sky the higher one looks, so it is scaled by the cosine
        // of the elevation. The distance is then roughly in true degrees, and the sun looks round
        // once the picture is wrapped on a sphere.
        const double d = std::hypot((az - sunAz) * std::cos(el * M_PI / 180), el - sunEl);
        c = Mix(c, Rgb(1.0, 0.95, 0.8), std::exp(-d * d / 200) * 0.7);
        if (d < 3.5) c = Rgb(1.0, 0.98, 0.9);
        // Three conditions multiplied: noise above 0.55, a fade-in over the first 8 degrees, and a
        // fade-out from 30 to 60 degrees, so that at 45 degrees clouds have half their strength.
        const double cloud = Clamp01((clouds.at<float>(y, x) - 0.55) * 4) * Clamp01(el / 8) * Clamp01((60 - el) / 30);
        c = Mix(c, Rgb(0.97, 0.97, 0.98), cloud * 0.85);
        // Far hills, blue with distance, at the horizon.
        const double hill = 2.2 + 1.6 * std::sin(az * M_PI / 45) + 0.9 * std::sin(az * M_PI / 13 + 1) + 0.5 * std::sin(az * M_PI / 7);
        // Replaces the colour instead of blending over it, and comes last, so the hills hide the
        // sky and clouds behind them. They reach at most 5.2 degrees.
        if (el < hill) c = Mix(Rgb(0.45, 0.52, 0.62), Rgb(0.5, 0.5, 0.45), el / std::max(hill, 0.1) * 0.3);
        return c;
    });
    Save("safari/sky.jpg", sky, 85);
    // The tufts start from 32 cells across 512 pixels, so they are about 16 pixels wide, much
    // finer than the broad patches of the first noise.
    const cv::Mat g = Noise(512, 512, 6, 22, 8), tufts = Noise(512, 512, 2, 23, 32);
    Save("safari/grass.jpg", Paint(512, 512, g, [&](int x, int y, float v) {
             const float t = tufts.at<float>(y, x);
             cv::Vec3f c = Mix(Rgb(0.55, 0.45, 0.2), Rgb(0.78, 0.68, 0.35), v);
             if (t > 0.6f) c = Mix(c, Rgb(0.45, 0.5, 0.18), (t - 0.6f) * 3);
             return c;
         }),
         85);
    // The binoculars: black, with two round openings side by side that overlap.
    cv::Mat frame(360, 640, CV_8UC4, cv::Scalar(8, 8, 8, 255));
    // White here marks what will be clear. The circles have their centres 200 pixels apart and a
    // radius of 170, so they overlap by 140 and leave no bar between them.
    cv::Mat hole(360, 640, CV_8U, cv::Scalar(0));
    cv::circle(hole, {220, 180}, 170, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    cv::circle(hole, {420, 180}, 170, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    // Blurring before the mask becomes alpha gives the openings a soft rim. The alpha is the mask
    // turned round: 255 in the hole becomes 0.
    cv::GaussianBlur(hole, hole, cv::Size(31, 31), 0);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) frame.at<cv::Vec4b>(y, x)[3] = cv::saturate_cast<uchar>(255 - hole.at<uchar>(y, x));
    Save("safari/binoculars.png", frame);
}

// ---- Mars and the Moon ----

// Craters: bowls with raised rims, added to a rolling ground.
void Craters(cv::Mat& h, int count, uint64_t seed, double depth, double minR, double maxR) {
    cv::RNG rng(seed);
    for (int i = 0; i < count; ++i) {
        const double cx = rng.uniform(0.0, double(h.cols)), cy = rng.uniform(0.0, double(h.rows));
        // Squaring favours small craters: with radii from 4 to 11, half of them are under 5.75.
        const double r = minR + (maxR - minR) * std::pow(rng.uniform(0.0, 1.0), 2.0);
        for (int y = 0; y < h.rows; ++y)
            for (int x = 0; x < h.cols; ++x) {
                const double d = std::hypot(x - cx, y - cy) / r;
                // The rim has almost died out at this distance, to about 0.0005 of the depth, so
                // stopping here leaves no visible step.
                if (d > 1.6) continue;
                // The floor is a parabola, -1 in the middle and 0 at the radius, where the rim's
                // bump of 0.35 stands on it.
                const double bowl = d < 1 ? -(1 - d * d) : 0;
                const double rim = std::exp(-(d - 1) * (d - 1) * 18) * 0.35;
                // The depth given is that of the largest crater; smaller ones are shallower in
                // proportion. With a depth of 0.25, a radius of 4 out of 11 gives about 0.09.
                h.at<float>(y, x) += float((bowl + rim) * depth * r / maxR);
            }
    }
}

// Stretches the lowest point to 0 and the highest to 1, so only relative heights survive: scaling
// everything alike changes nothing, while raising one part flattens the rest. The map must not be
// all one height, as the range is the divisor.
cv::Mat Normalised(const cv::Mat& h) {
    double lo, hi;
    cv::minMaxLoc(h, &lo, &hi);
    return (h - lo) / (hi - lo);
}

void Mars() {
    // 129 x 129: flat enough in the middle to drive on, rising to ridges at the edges.
    cv::Mat h = Noise(129, 129, 5, 41, 3) * 0.5;
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x) {
            // Distance from the middle, 1 at the middle of each side and about 1.41 in the
            // corners.
            const double d = std::hypot(x - 64.0, y - 64.0) / 64.0;
            // Nothing is added within 35 pixels of the middle. Beyond that the slope starts
            // gently, adding 0.35 halfway, and the clamp holds it at 1.4 so the corners rise no
            // higher than the sides.
            h.at<float>(y, x) += float(std::pow(Clamp01((d - 0.55) / 0.45), 2.0) * 1.4);
        }
    // Must come before Normalised: craters can push heights below 0, which the 8-bit picture could
    // not hold.
    Craters(h, 9, 42, 0.25, 4, 11);
    Save("mars/height.png", Grey(Normalised(h)));
    // The second noise starts from 96 cells, about 11 pixels each, and serves for stones. Only its
    // extremes are used below: high values darken the soil, low ones bleach it, and those between
    // leave it alone.
    const cv::Mat n = Noise(1024, 1024, 7, 43, 8), rocks = Noise(1024, 1024, 2, 44, 96);
    Save("mars/ground.jpg", Paint(1024, 1024, n, [&](int x, int y, float v) {
             cv::Vec3f c = Mix(Rgb(0.45, 0.2, 0.1), Rgb(0.8, 0.45, 0.25), v);
             const float r = rocks.at<float>(y, x);
             if (r > 0.7f) c = Mix(c, Rgb(0.28, 0.14, 0.08), (r - 0.7f) * 4);
             if (r < 0.2f) c = Mix(c, Rgb(0.9, 0.62, 0.42), (0.2f - r) * 3);
             return c;
         }),
         82);
    const cv::Mat dust = Noise(1024, 512, 4, 45, 4);
    Save("mars/sky.jpg", Sky(1024, 512, [&](double el, double az, int x, int y) {
             if (el < 0) return Rgb(0.55, 0.3, 0.18);
             cv::Vec3f c = Mix(Rgb(0.85, 0.6, 0.42), Rgb(0.45, 0.3, 0.25), std::pow(el / 90, 0.6));
             const double d = std::hypot((az - 200) * std::cos(el * M_PI / 180), el - 35);
             c = Mix(c, Rgb(0.85, 0.88, 0.95), std::exp(-d * d / 60) * 0.6);  // a small pale sun, bluish at dusk
             if (d < 1.6) c = Rgb(1, 1, 1);
             // The share runs from about -0.1 to 0.2, and Mix treats negatives as 0, so the haze
             // appears only where the noise is above a third. It is laid over the sun as well.
             return Mix(c, Rgb(0.9, 0.65, 0.45), (dust.at<float>(y, x) - 0.5) * 0.3 + 0.05);
         }),
         85);
}

void Moon() {
    cv::Mat h = Noise(129, 129, 5, 51, 3) * 0.35;
    // More and deeper craters than on Mars, over flatter noise and without ridges, so the craters
    // set most of the relief.
    Craters(h, 26, 52, 0.5, 3, 14);
    Save("moon/height.png", Grey(Normalised(h)));
    cv::Mat ground = Noise(1024, 1024, 7, 53, 8);
    // A separate map that starts flat, used only to shade the texture; it does not line up with
    // the craters of the height map, which have their own seed and scale.
    cv::Mat pits = cv::Mat::zeros(1024, 1024, CV_32F);
    Craters(pits, 90, 54, 0.5, 4, 30);
    Save("moon/ground.jpg", Paint(1024, 1024, ground, [&](int x, int y, float v) {
             const float p = pits.at<float>(y, x);
             // Bowls are negative and darken, rims are positive and lighten: the largest crater
             // takes 0.4 off in the middle and adds about 0.14 at its rim.
             return Mix(Rgb(0.32, 0.32, 0.33), Rgb(0.72, 0.71, 0.7), v + p * 0.8);
         }),
         82);
    cv::Mat sky = Sky(1024, 512, [](double, double, int, int) { return Rgb(0.004, 0.004, 0.01); });
    // The limit of -2 lets stars go slightly below the horizon, so there is no bare strip above
    // it.
    Stars(sky, 2600, 55, -2);
    Save("moon/sky.jpg", sky, 88);
}

// ---- launch ----

void Launch() {
    const cv::Mat clouds = Noise(1024, 512, 6, 61, 5);
    Save("launch/sky.jpg", Sky(1024, 512, [&](double el, double az, int x, int y) {
             // Below the horizon nothing else applies: no sun, no clouds, and no power of a
             // negative number. The sea is darkest from 30 degrees down.
             if (el < 0) return Mix(Rgb(0.1, 0.25, 0.4), Rgb(0.03, 0.1, 0.2), -el / 30);  // the sea
             cv::Vec3f c = Mix(Rgb(1.0, 0.72, 0.45), Rgb(0.25, 0.4, 0.75), std::pow(el / 90, 0.45));
             const double d = std::hypot((az - 250) * std::cos(el * M_PI / 180), el - 6);
             c = Mix(c, Rgb(1.0, 0.85, 0.55), std::exp(-d * d / 300) * 0.8);
             if (d < 2.6) c = Rgb(1, 0.97, 0.85);
             // Clouds need noise above 0.58, build up over the first 5 degrees and thin out from
             // 20 to 40. Their colour, mixed next, turns from pink to near white over the same
             // height.
             const double cloud = Clamp01((clouds.at<float>(y, x) - 0.58) * 5) * Clamp01(el / 5) * Clamp01((40 - el) / 20);
             return Mix(c, Mix(Rgb(1.0, 0.75, 0.6), Rgb(0.95, 0.9, 0.9), el / 40), cloud * 0.8);
         }),
         85);
    const cv::Mat n = Noise(512, 512, 6, 62, 8);
    Save("launch/concrete.jpg", Paint(512, 512, n, [&](int x, int y, float v) {
             cv::Vec3f c = Mix(Rgb(0.42, 0.42, 0.42), Rgb(0.62, 0.61, 0.6), v);
             // The slabs are 128 pixels, four to a side, so the joints still fall evenly when the
             // texture repeats.
             if (x % 128 < 2 || y % 128 < 2) c *= 0.7f;  // slab joints
             return c;
         }),
         85);
    const cv::Mat s = Noise(256, 256, 4, 63, 4);
    Save("launch/sand.jpg", Paint(256, 256, s, [](int, int, float v) { return Mix(Rgb(0.62, 0.55, 0.4), Rgb(0.85, 0.78, 0.6), v); }),
         85);
    cv::Mat flame(128, 64, CV_8UC4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            // The flame runs from the top row, t = 0, to its tip at the bottom, t = 1; dx is 0 on
            // the middle line and about 1 at the sides.
            const double t = y / 127.0, dx = std::abs((x + 0.5) / 32 - 1);
            const double width = 1 - t * 0.85;
            // The first factor softens the sides as the width narrows from 1 to 0.15, and the
            // second fades the last third of the length.
            const double a = Clamp01((width - dx) / 0.25) * Clamp01((1 - t) * 3);
            const cv::Vec3f c = Mix(Rgb(1, 1, 0.85), Rgb(1, 0.45, 0.1), t + dx);
            flame.at<cv::Vec4b>(y, x) = cv::Vec4b(uchar(c[0] * 255), uchar(c[1] * 255), uchar(c[2] * 255), cv::saturate_cast<uchar>(a * 255));
        }
    Save("launch/flame.png", flame);
}

// ---- descent ----

void Descent() {
    // Panels of the capsule's inside: switches, little screens and labels.
    cv::Mat panel(512, 512, CV_8UC3, cv::Scalar(70, 66, 62));
    // Used only for the lengths of the traces on the screens; the layout itself is fixed.
    cv::RNG rng(71);
    for (int by = 0; by < 4; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            const cv::Rect r(bx * 128 + 8, by * 128 + 8, 112, 112);
            cv::rectangle(panel, r, cv::Scalar(92, 88, 84), cv::FILLED);
            cv::rectangle(panel, r, cv::Scalar(40, 38, 36), 2);
            // True where column and row add up to 0, 3 or 6, which gives six of the sixteen panels
            // a screen, spread along diagonals.
            if ((bx + by) % 3 == 0) {
                cv::rectangle(panel, cv::Rect(r.x + 12, r.y + 12, 88, 52), cv::Scalar(40, 70, 20), cv::FILLED);
                for (int k = 0; k < 5; ++k)
                    cv::line(panel, {r.x + 16, r.y + 20 + k * 9}, {r.x + 16 + rng.uniform(20, 80), r.y + 20 + k * 9},
                             cv::Scalar(90, 230, 120), 2);
            }
            // Two rows of three lamps, using the integer division k / 3 for the row. They start 84
            // pixels down, clear of the screen, which ends at 64.
            for (int k = 0; k < 6; ++k) {
                const cv::Point c(r.x + 18 + (k % 3) * 36, r.y + 84 + (k / 3) * 16);
                const cv::Scalar lamp = k % 2 ? cv::Scalar(40, 60, 230) : cv::Scalar(60, 200, 240);
                cv::circle(panel, c, 5, lamp, cv::FILLED, cv::LINE_AA);
            }
        }
    Save("descent/panel.jpg", panel, 88);
    // The canopy: orange and white gores.
    cv::Mat canopy(256, 512, CV_8UC3);
    // Gores 32 pixels wide make sixteen, an even number, so orange still meets white where the
    // right edge joins the left.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            canopy.at<cv::Vec3b>(y, x) = (x / 32) % 2 ? cv::Vec3b(245, 245, 245) : cv::Vec3b(30, 110, 240);
    Save("descent/canopy.png", canopy);
    // Clouds to look down on: white puffs with alpha.
    cv::Mat cloud(256, 256, CV_8UC4);
    const cv::Mat n = Noise(256, 256, 5, 72, 3);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const double d = std::hypot(x / 128.0 - 1, y / 128.0 - 1);
            // The noise needed for any cloud grows with distance: 0.35 in the middle, 0.75 at the
            // middle of a side and about 0.92 in a corner. This keeps the puff from being cut off
            // by the picture's edge.
            const double a = Clamp01((n.at<float>(y, x) - 0.35 - d * 0.4) * 3);
            // Clear pixels are white too, so smoothing between pixels brings no dark fringe to the
            // edges.
            cloud.at<cv::Vec4b>(y, x) = cv::Vec4b(255, 255, 255, cv::saturate_cast<uchar>(a * 240));
        }
    Save("descent/cloud.png", cloud);
    Save("descent/space.jpg", [] {
        cv::Mat sky = Sky(1024, 512, [](double el, double, int, int) {
            return el < -10 ? Rgb(0.02, 0.05, 0.12) : Rgb(0.005, 0.008, 0.025);
        });
        // No limit is given, so stars also cover the part below the horizon.
        Stars(sky, 2000, 73);
        return sky;
    }(), 88);
}

// ---- night sky and starburst ----

void NightSky() {
    const cv::Mat milky = Noise(2048, 1024, 7, 81, 6);
    cv::Mat sky = Sky(2048, 1024, [&](double el, double az, int x, int y) {
        // The clamp gives the horizon's colour to everything below it and keeps a negative number
        // out of the power.
        cv::Vec3f c = Mix(Rgb(0.05, 0.07, 0.16), Rgb(0.005, 0.008, 0.03), std::pow(Clamp01(el / 60), 0.7));
        // The Milky Way: a band across the sky.
        const double band = std::sin((az * M_PI / 180) * 1.0 + 0.6) * 35 - el + 20;
        // Brightest where band is 0, along a wave between -15 and 55 degrees that closes on itself
        // after one turn. Ten degrees off that line about half remains, and the noise breaks it
        // into clouds.
        const double glow = std::exp(-band * band / 160) * milky.at<float>(y, x);
        c = Mix(c, Rgb(0.55, 0.55, 0.7), glow * 0.55);
        return c;
    });
    Stars(sky, 9000, 82, -5);
    Save("sky/stars.jpg", sky, 86);
    // The horizon: hills and trees, black against the sky, transparent above.
    cv::Mat horizon(256, 2048, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    cv::RNG rng(83);
    std::vector<cv::Point> hills;
    // Runs up to and including 2048, so the outline reaches the right edge. Picture rows count
    // downwards, so subtracting raises the hills; the ridge lies between rows 156 and 244.
    for (int x = 0; x <= 2048; x += 8)
        hills.emplace_back(x, int(200 - 24 * std::sin(x * 0.004) - 14 * std::sin(x * 0.013 + 2) - 6 * std::sin(x * 0.05)));
    // The two lower corners close the outline, so that fillPoly fills everything under the ridge.
    hills.emplace_back(2048, 256);
    hills.emplace_back(0, 256);
    cv::fillPoly(horizon, std::vector<std::vector<cv::Point>>{hills}, cv::Scalar(12, 10, 8, 255), cv::LINE_AA);
    for (int i = 0; i < 40; ++i) {
        const int x = rng.uniform(0, 2048);
        // The same formula as the ridge above, so each tree stands on it; change both together, or
        // the trees will float or sink.
        const int base = int(200 - 24 * std::sin(x * 0.004) - 14 * std::sin(x * 0.013 + 2) - 6 * std::sin(x * 0.05));
        const int tall = rng.uniform(30, 80);
        // A triangle about half as wide as it is tall, its foot 4 pixels below the ridge to leave
        // no gap on a slope.
        std::vector<cv::Point> tree = {{x - tall / 4, base + 4}, {x, base - tall}, {x + tall / 4, base + 4}};
        cv::fillPoly(horizon, std::vector<std::vector<cv::Point>>{tree}, cv::Scalar(10, 8, 6, 255), cv::LINE_AA);
    }
    Save("sky/horizon.png", horizon);
}

void Nebula() {
    const cv::Mat a = Noise(1024, 512, 7, 91, 4), b = Noise(1024, 512, 6, 92, 5);
    cv::Mat sky = Sky(1024, 512, [&](double el, double az, int x, int y) {
        // The powers thin out the middling values and leave glowing patches: noise of 0.5 becomes
        // 0.22 and 0.8 becomes 0.61 in the first layer.
        const double ca = std::pow(a.at<float>(y, x), 2.2), cb = std::pow(b.at<float>(y, x), 2.5);
        cv::Vec3f c = Rgb(0.01, 0.005, 0.03);
        c = Mix(c, Rgb(0.75, 0.15, 0.5), ca * 1.4);
        c = Mix(c, Rgb(0.15, 0.35, 0.85), cb * 1.2);
        // Brighter toward the burst straight ahead.
        const double d = std::hypot((az - 180) * std::cos(el * M_PI / 180), el);
        // Azimuth 180 and elevation 0 are the middle of the picture. The glow is half mixed in
        // there and falls to about a third of that 20 degrees away.
        c = Mix(c, Rgb(1.0, 0.8, 0.6), std::exp(-d * d / 400) * 0.5);
        return c;
    });
    Stars(sky, 3000, 93);
    Save("starburst/nebula.jpg", sky, 86);
    cv::Mat star(256, 512, CV_8UC3);
    const cv::Mat n = Noise(512, 256, 6, 94, 8);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            // The contrast is stretched as for the cave rock. Mix keeps the result within 0..1, so
            // the plain casts below cannot wrap round.
            const cv::Vec3f c = Mix(Rgb(1.0, 0.55, 0.15), Rgb(1.0, 0.95, 0.7), n.at<float>(y, x) * 1.4 - 0.2);
            star.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(c[0] * 255), uchar(c[1] * 255), uchar(c[2] * 255));
        }
    Save("starburst/dwarf.jpg", star, 88);
}

// ---- gallery ----

// A photo in a white instant-camera frame, with its caption written under it.
void Polaroid(const std::string& name, cv::Mat photo, const std::string& caption) {
    const int w = 300, h = 360, border = 18, pic = w - 2 * border;
    cv::Mat frame(h, w, CV_8UC3, cv::Scalar(244, 246, 248));
    cv::Mat fitted;
    // The larger scale makes the photo cover the whole square, with the surplus cropped equally
    // from both sides. A 400 x 200 photo is scaled by 1.32 to 528 x 264, and its middle 264
    // columns are kept.
    const double s = std::max(double(pic) / photo.cols, double(pic) / photo.rows);
    cv::resize(photo, fitted, cv::Size(), s, s, cv::INTER_AREA);
    fitted = fitted(cv::Rect((fitted.cols - pic) / 2, (fitted.rows - pic) / 2, pic, pic)).clone();
    fitted.copyTo(frame(cv::Rect(border, border, pic, pic)));
    int baseline = 0;
    // Measured with the same font, scale and thickness as the drawing below, or the caption would
    // not sit in the middle.
    const cv::Size t = cv::getTextSize(caption, cv::FONT_HERSHEY_DUPLEX, 0.8, 1, &baseline);
    cv::putText(frame, caption, cv::Point((w - t.width) / 2, h - 22), cv::FONT_HERSHEY_DUPLEX, 0.8, cv::Scalar(60, 50, 40), 1,
                cv::LINE_AA);
    Save("gallery/" + name + ".jpg", frame, 88);
}

void Gallery() {
    // On failure this still returns a small plain picture, so the crops and resizing that follow
    // have something valid to work on; the failure is kept in the flag. IMREAD_COLOR ensures three
    // channels, which the grey conversion and the copy in onStars need.
    auto load = [](const std::string& file) {
        cv::Mat m = cv::imread(xplanet + "/" + file, cv::IMREAD_COLOR);
        if (m.empty()) {
            std::fprintf(stderr, "cannot read %s/%s (xplanet-images)\n", xplanet.c_str(), file.c_str());
            failed = true;
            m = cv::Mat(64, 64, CV_8UC3, cv::Scalar(40, 40, 40));
        }
        return m;
    };
    cv::Mat earth = load("earth.jpg"), night = load("night.jpg");
    // The crops are fractions of the source, so they show the same region at any resolution: here
    // columns from 40 to 65 per cent and rows from 20 to 70.
    Polaroid("earth", earth(cv::Rect(earth.cols * 2 / 5, earth.rows / 5, earth.cols / 4, earth.rows / 2)), "Our Earth");
    Polaroid("night", night(cv::Rect(night.cols / 6, night.rows / 6, night.cols / 3, night.rows * 2 / 5)), "Earth at night");
    // Spacecraft, small pictures on black: set on a starry background.
    auto onStars = [](cv::Mat craft, uint64_t seed) {
        cv::Mat back(256, 256, CV_8UC3, cv::Scalar(20, 10, 6));
        cv::RNG rng(seed);
        for (int i = 0; i < 80; ++i)
            cv::circle(back, {rng.uniform(0, 256), rng.uniform(0, 256)}, rng.uniform(0, 2), cv::Scalar(240, 230, 220), cv::FILLED,
                       cv::LINE_AA);
        cv::Mat big;
        // The longer side becomes 200 pixels, which leaves at least 28 on every side of the
        // 256-pixel background.
        const double s = 200.0 / std::max(craft.cols, craft.rows);
        cv::resize(craft, big, cv::Size(), s, s, cv::INTER_CUBIC);
        cv::Mat mask;
        cv::cvtColor(big, mask, cv::COLOR_BGR2GRAY);
        // Pixels brighter than 12 count as spacecraft and the rest let the stars through, so very
        // dark parts of the craft become clear as well.
        cv::threshold(mask, mask, 12, 255, cv::THRESH_BINARY);
        big.copyTo(back(cv::Rect((256 - big.cols) / 2, (256 - big.rows) / 2, big.cols, big.rows)), mask);
        return back;
    };
    Polaroid("hubble", onStars(load("hubble.png"), 1), "Hubble telescope");
    Polaroid("iss", onStars(load("iss.png"), 2), "Space station");
    Polaroid("shuttle", onStars(load("shuttle.png"), 3), "Space shuttle");
    Polaroid("odyssey", onStars(load("odyssey.png"), 4), "Mars Odyssey");
    // The room: a warm plaster wall and a wooden floor.
    const cv::Mat n = Noise(512, 512, 5, 101, 4);
    Save("gallery/wall.jpg", Paint(512, 512, n, [](int, int, float v) { return Mix(Rgb(0.78, 0.72, 0.64), Rgb(0.9, 0.86, 0.8), v); }),
         85);
    const cv::Mat grain = Noise(512, 512, 4, 102, 2);
    Save("gallery/floor.jpg", Paint(512, 512, grain, [](int x, int y, float v) {
             const int plank = y / 64;
             // The shift per plank keeps the grain from running on across the joints, and the
             // noise bends the lines so they do not look ruled.
             const double rings = 0.5 + 0.5 * std::sin(x * 0.05 + plank * 1.7 + v * 6);
             cv::Vec3f c = Mix(Rgb(0.66, 0.47, 0.3), Rgb(0.84, 0.66, 0.45), rings * 0.6 + v * 0.4);
             if (y % 64 < 2) c *= 0.6f;
             return c;
         }),
         85);
}

// ---- portal icons ----

void Icon(const std::string& name, const cv::Vec3f& back, const std::function<void(cv::Mat&)>& draw) {
    cv::Mat m(256, 256, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // Drawn without alpha on its own square, so an icon may paint right over the edges; the round
    // mask cuts it afterwards.
    cv::Mat picture(256, 256, CV_8UC3, Bgr(back));
    draw(picture);
    cv::Mat mask(256, 256, CV_8U, cv::Scalar(0));
    cv::circle(mask, {128, 128}, 112, cv::Scalar(255), cv::FILLED, cv::LINE_AA);
    // Overwrites every pixel of the result, alpha included, so the ring has to be drawn after it.
    // The ring spans radii 112 to 120 and so starts where the disc ends.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const cv::Vec3b p = picture.at<cv::Vec3b>(y, x);
            m.at<cv::Vec4b>(y, x) = cv::Vec4b(p[0], p[1], p[2], mask.at<uchar>(y, x));
        }
    // A bright ring round it, glowing outwards.
    cv::circle(m, {128, 128}, 116, cv::Scalar(80, 230, 255, 255), 8, cv::LINE_AA);
    Save("portal-" + name + ".png", m);
}

void Icons() {
    Icon("cave", Rgb(0.12, 0.1, 0.09), [](cv::Mat& m) {
        cv::ellipse(m, {128, 40}, {120, 60}, 0, 0, 180, Bgr(Rgb(0.45, 0.36, 0.3)), cv::FILLED, cv::LINE_AA);
        for (int i = 0; i < 6; ++i) {
            // The remainder gives uneven lengths without a random generator: 40, 77, 64, 51, 88
            // and 75.
            const int x = 50 + i * 32, len = 40 + (i * 37) % 50;
            std::vector<cv::Point> p = {{x - 10, 60}, {x + 10, 60}, {x, 60 + len}};
            cv::fillPoly(m, std::vector<std::vector<cv::Point>>{p}, Bgr(Rgb(0.7, 0.6, 0.5)), cv::LINE_AA);
            cv::circle(m, {x, 60 + len + 14}, 5, Bgr(Rgb(0.6, 0.85, 1)), cv::FILLED, cv::LINE_AA);
        }
        cv::ellipse(m, {128, 220}, {90, 18}, 0, 0, 360, Bgr(Rgb(0.2, 0.45, 0.6)), cv::FILLED, cv::LINE_AA);
    });
    Icon("safari", Rgb(0.45, 0.7, 0.95), [](cv::Mat& m) {
        cv::rectangle(m, cv::Rect(0, 170, 256, 86), Bgr(Rgb(0.8, 0.68, 0.32)), cv::FILLED);
        cv::circle(m, {190, 70}, 26, Bgr(Rgb(1, 0.9, 0.5)), cv::FILLED, cv::LINE_AA);
        cv::line(m, {70, 170}, {74, 110}, Bgr(Rgb(0.3, 0.2, 0.1)), 6, cv::LINE_AA);
        cv::ellipse(m, {74, 104}, {48, 14}, 0, 0, 360, Bgr(Rgb(0.25, 0.45, 0.15)), cv::FILLED, cv::LINE_AA);
        cv::circle(m, {150, 160}, 30, Bgr(Rgb(0.7, 0.45, 0.15)), cv::FILLED, cv::LINE_AA);  // a lion's mane
        cv::circle(m, {150, 160}, 18, Bgr(Rgb(0.9, 0.7, 0.35)), cv::FILLED, cv::LINE_AA);
    });
    Icon("mars", Rgb(0.85, 0.6, 0.42), [](cv::Mat& m) {
        // Angles run clockwise on screen as y points down, so 180 to 360 is the upper half: a hill
        // whose top is at row 160.
        cv::ellipse(m, {128, 250}, {200, 90}, 0, 180, 360, Bgr(Rgb(0.7, 0.32, 0.15)), cv::FILLED, cv::LINE_AA);
        cv::rectangle(m, cv::Rect(88, 130, 80, 30), Bgr(Rgb(0.9, 0.9, 0.88)), cv::FILLED);
        for (int x : {96, 128, 160}) cv::circle(m, {x, 168}, 12, Bgr(Rgb(0.2, 0.2, 0.2)), cv::FILLED, cv::LINE_AA);
        cv::line(m, {150, 130}, {150, 96}, Bgr(Rgb(0.8, 0.8, 0.8)), 5);
        cv::rectangle(m, cv::Rect(138, 84, 26, 14), Bgr(Rgb(0.85, 0.85, 0.85)), cv::FILLED);
    });
    Icon("moon", Rgb(0.02, 0.02, 0.05), [](cv::Mat& m) {
        cv::ellipse(m, {128, 260}, {220, 100}, 0, 180, 360, Bgr(Rgb(0.6, 0.6, 0.6)), cv::FILLED, cv::LINE_AA);
        cv::circle(m, {180, 70}, 24, Bgr(Rgb(0.3, 0.5, 0.9)), cv::FILLED, cv::LINE_AA);
        cv::line(m, {90, 170}, {90, 100}, Bgr(Rgb(0.9, 0.9, 0.9)), 3);
        cv::rectangle(m, cv::Rect(90, 100, 36, 22), Bgr(Rgb(0.85, 0.15, 0.15)), cv::FILLED);
    });
    Icon("launch", Rgb(0.95, 0.7, 0.45), [](cv::Mat& m) {
        std::vector<cv::Point> body = {{118, 200}, {118, 90}, {128, 55}, {138, 90}, {138, 200}};
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{body}, Bgr(Rgb(0.95, 0.95, 0.95)), cv::LINE_AA);
        std::vector<cv::Point> fire = {{118, 200}, {128, 245}, {138, 200}};
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{fire}, Bgr(Rgb(1, 0.6, 0.1)), cv::LINE_AA);
        cv::circle(m, {90, 225}, 28, Bgr(Rgb(0.85, 0.85, 0.85)), cv::FILLED, cv::LINE_AA);
        cv::circle(m, {166, 225}, 28, Bgr(Rgb(0.85, 0.85, 0.85)), cv::FILLED, cv::LINE_AA);
    });
    Icon("descent", Rgb(0.02, 0.03, 0.08), [](cv::Mat& m) {
        // The centre lies below the 256 rows, so only the cap from row 130 down shows, like a
        // curved horizon.
        cv::circle(m, {128, 330}, 200, Bgr(Rgb(0.15, 0.4, 0.8)), cv::FILLED, cv::LINE_AA);
        cv::ellipse(m, {128, 80}, {60, 40}, 0, 180, 360, Bgr(Rgb(1, 0.45, 0.1)), cv::FILLED, cv::LINE_AA);
        cv::line(m, {70, 80}, {120, 150}, Bgr(Rgb(0.8, 0.8, 0.8)), 2, cv::LINE_AA);
        cv::line(m, {186, 80}, {136, 150}, Bgr(Rgb(0.8, 0.8, 0.8)), 2, cv::LINE_AA);
        std::vector<cv::Point> capsule = {{112, 150}, {144, 150}, {150, 175}, {106, 175}};
        cv::fillPoly(m, std::vector<std::vector<cv::Point>>{capsule}, Bgr(Rgb(0.75, 0.75, 0.78)), cv::LINE_AA);
    });
    Icon("sky", Rgb(0.02, 0.03, 0.12), [](cv::Mat& m) {
        // Seven points give six lines. The dots are drawn afterwards to cover the joints.
        const cv::Point p[] = {{60, 80}, {100, 70}, {130, 90}, {160, 100}, {190, 130}, {220, 110}, {200, 160}};
        for (int i = 0; i + 1 < 7; ++i) cv::line(m, p[i], p[i + 1], Bgr(Rgb(0.5, 0.6, 0.9)), 2, cv::LINE_AA);
        for (auto& q : p) cv::circle(m, q, 6, Bgr(Rgb(1, 1, 0.9)), cv::FILLED, cv::LINE_AA);
        cv::rectangle(m, cv::Rect(0, 200, 256, 56), Bgr(Rgb(0.03, 0.03, 0.03)), cv::FILLED);
    });
    Icon("starburst", Rgb(0.15, 0.02, 0.2), [](cv::Mat& m) {
        // Sixteen rays, 22.5 degrees apart. Their length of 110 stays just inside the mask's
        // radius of 112, and the disc drawn last hides where they meet.
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8;
            cv::line(m, {128, 128}, {int(128 + 110 * std::cos(a)), int(128 + 110 * std::sin(a))}, Bgr(Rgb(1, 0.7, 0.4)), 3,
                     cv::LINE_AA);
        }
        cv::circle(m, {128, 128}, 34, Bgr(Rgb(1, 0.95, 0.7)), cv::FILLED, cv::LINE_AA);
    });
    Icon("gallery", Rgb(0.85, 0.8, 0.72), [](cv::Mat& m) {
        for (int i = 0; i < 3; ++i) {
            // The middle frame hangs 30 pixels lower than its neighbours.
            const cv::Rect r(36 + i * 62, 70 + (i % 2) * 30, 58, 70);
            cv::rectangle(m, r, cv::Scalar(245, 245, 245), cv::FILLED);
            cv::rectangle(m, cv::Rect(r.x + 5, r.y + 5, 48, 48), Bgr(i == 0 ? Rgb(0.2, 0.45, 0.8) : i == 1 ? Rgb(0.1, 0.1, 0.2) : Rgb(0.8, 0.4, 0.2)),
                          cv::FILLED);
        }
    });
}

// ---- the printed pages ----

// A page like the book's others (random shapes spread over it, so it is distinctive and tracks
// well), with its title, a caption under each portal, and a ring printed where each portal sits.
void Page(int number, const std::string& title, const std::vector<std::pair<cv::Point2f, std::string>>& portals) {
    // The page number sets the seed, so each page has its own pattern. Adding, removing or
    // reordering a draw changes all later shapes, and a page printed earlier would no longer match
    // its picture.
    cv::RNG rng(5000 + number * 7919);
    cv::Mat img(680, 480, CV_8UC3, cv::Scalar(245, 245, 245));
    for (int i = 0; i < 150; ++i) {
        const cv::Scalar colour(rng.uniform(0, 230), rng.uniform(0, 230), rng.uniform(0, 230));
        // Centres start at row 60, below the title bar; shapes may still reach into it, which is
        // why the bar is painted later.
        const cv::Point c(rng.uniform(0, img.cols), rng.uniform(60, img.rows));
        const int r = rng.uniform(6, 34);
        switch (rng.uniform(0, 4)) {
        case 0: cv::circle(img, c, r, colour, rng.uniform(0, 2) ? -1 : 3, cv::LINE_AA); break;
        case 1: cv::rectangle(img, c, c + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), colour, -1); break;
        case 2: {
            std::vector<cv::Point> poly;
            for (int k = 0; k < 5; ++k) poly.push_back(c + cv::Point(rng.uniform(-r * 2, r * 2), rng.uniform(-r * 2, r * 2)));
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
            break;
        }
        default: cv::line(img, c, c + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), colour, rng.uniform(2, 6), cv::LINE_AA);
        }
    }
    // Where the portals stand: a white disc with a ring and the trip's name.
    for (auto& [at, name] : portals) {
        // Turns fractions of the page into pixels: 0.75 and 0.48 on 480 x 680 give 360 and 326.
        // The disc drawn here covers the shapes beneath it.
        const cv::Point c(int(at.x * img.cols), int(at.y * img.rows));
        cv::circle(img, c, 62, cv::Scalar(250, 250, 250), cv::FILLED, cv::LINE_AA);
        cv::circle(img, c, 62, cv::Scalar(40, 160, 230), 5, cv::LINE_AA);
        int baseline = 0;
        const cv::Size t = cv::getTextSize(name, cv::FONT_HERSHEY_DUPLEX, 0.75, 2, &baseline);
        // The box starts below the ring and leaves 8 pixels beside the text and 7 above and below,
        // as putText takes the baseline and not the top.
        cv::rectangle(img, cv::Rect(c.x - t.width / 2 - 8, c.y + 70, t.width + 16, t.height + 14), cv::Scalar(40, 40, 40), cv::FILLED);
        cv::putText(img, name, cv::Point(c.x - t.width / 2, c.y + 77 + t.height), cv::FONT_HERSHEY_DUPLEX, 0.75,
                    cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
    }
    // Comes after the shapes and portals so nothing shows through the title; the border goes on
    // last for the same reason.
    cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, 54), cv::Scalar(40, 40, 40), -1);
    cv::putText(img, title, cv::Point(16, 38), cv::FONT_HERSHEY_DUPLEX, 0.95, cv::Scalar(255, 255, 255), 2, cv::LINE_AA);
    cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, img.rows - 1), cv::Scalar(20, 20, 20), 4);
    // Pages have their own folder, so this repeats the write and the error report of Save instead
    // of calling it.
    const std::string file = pages + "/page" + std::to_string(number) + ".png";
    if (!cv::imwrite(file, img, {cv::IMWRITE_PNG_COMPRESSION, 9})) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        failed = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_fieldtrip_images ASSETS_DIR PAGES_DIR XPLANET_IMAGES_DIR\n");
        return 2;
    }
    // These must be set before the first call below, which already uses them.
    out = argv[1];
    pages = argv[2];
    xplanet = argv[3];
    // The order of these calls is free: each seeds its own generators, and none reads what another
    // has written.
    Shared();
    Cave();
    Savanna();
    Mars();
    Moon();
    Launch();
    Descent();
    NightSky();
    Nebula();
    Gallery();
    Icons();
    // The portals' places on the pages, as fractions of the page's width and height.
    Page(5, "Page 5: Caves and savanna", {{{0.28f, 0.45f}, "The cave"}, {{0.72f, 0.62f}, "Safari"}});
    Page(6, "Page 6: Mars and the Moon", {{{0.28f, 0.45f}, "Mars"}, {{0.72f, 0.62f}, "The Moon"}});
    Page(7, "Page 7: Into space", {{{0.28f, 0.45f}, "Lift-off"}, {{0.72f, 0.62f}, "Splashdown"}});
    Page(8, "Page 8: The night sky", {{{0.25f, 0.35f}, "Stars"}, {{0.75f, 0.48f}, "Starburst"}, {{0.4f, 0.72f}, "Gallery"}});
    // Reports failure if anything went wrong, though every picture that could be made has been
    // written by then.
    return failed ? 1 : 0;
}
