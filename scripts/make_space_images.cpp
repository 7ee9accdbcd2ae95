// Draws the demo book's space pictures: the planets' surface maps (equirectangular, seamless in
// longitude, patterns made on the sphere so the poles do not pinch), Saturn's rings, a soft glow
// for particles, the Earth's day and night maps resampled from Debian's xplanet-images (NASA's
// Visible Earth), and the five printed space pages. Deterministic (fixed seeds).
//
//   make_space_images XPLANET_IMAGES_DIR ASSETS_DIR

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace {

// Builds pictures from lattice noise and drawing primitives and saves each through one checked
// writer. Hash feeds Noise, and Noise feeds Fbm; Planet walks a longitude/latitude grid and asks a
// shading lambda for each texel's colour, which the lambdas mix from Fbm, sine bands and Craters.
// The printed pages take another route: each seeds its own generator and passes it by reference
// through Stars and Shapes, so every draw moves the ones after it, and later drawing covers
// earlier drawing. Colours held in Rgb are fractions in red, green, blue order, while cv::Scalar
// and the pixel vectors are 0..255 in blue, green, red order.
constexpr double kPi = 3.14159265358979323846;

// Mixes the integer coordinates and seed in unsigned arithmetic, where negative coordinates and
// overflow wrap in a defined way. Only the low 24 bits of the result are kept, so the value runs
// from 0 to 1 with both ends possible. The same inputs give the same value, which lets
// neighbouring lattice cells agree on their shared corners.
double Hash(int x, int y, int z, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(z) * 2246822519u +
                 uint32_t(seed) * 3266489917u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffffff) / double(0xffffff);
}

// Eases 0..1 with zero slope at both ends, so the noise shows no creases where lattice cells meet;
// 0.25 becomes 0.15625.
double Smooth(double t) { return t * t * (3 - 2 * t); }

// Blends the hashes of the eight lattice corners round the point, along x, then y, then z. Being a
// weighted average of values in 0..1, the result stays in that range.
double Noise(double x, double y, double z, int seed) {
    // Floor, not a plain int cast, keeps the fractions in 0..1 for negative coordinates: x = -0.25
    // gives cell -1 and fraction 0.75, where truncation would give cell 0 and -0.25.
    const int ix = int(std::floor(x)), iy = int(std::floor(y)), iz = int(std::floor(z));
    const double fx = Smooth(x - ix), fy = Smooth(y - iy), fz = Smooth(z - iz);
    auto h = [&](int dx, int dy, int dz) { return Hash(ix + dx, iy + dy, iz + dz, seed); };
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    return lerp(lerp(lerp(h(0, 0, 0), h(1, 0, 0), fx), lerp(h(0, 1, 0), h(1, 1, 0), fx), fy),
                lerp(lerp(h(0, 0, 1), h(1, 0, 1), fx), lerp(h(0, 1, 1), h(1, 1, 1), fx), fy), fz);
}

// Sums octaves of halving weight and roughly doubling frequency, then divides by the total weight,
// so the result stays in 0..1 whatever the octave count; five octaves weigh 0.96875 together. At
// least one octave is needed, or the division is 0/0. Thresholds in the callers, such as 0.56 for
// Mars, rely on this range.
double Fbm(double x, double y, double z, int seed, int octaves = 5) {
    double s = 0, a = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, so the layers are not scaled copies of one pattern.
        s += a * Noise(x, y, z, seed + i * 17);
        norm += a;
        // A factor slightly off 2 keeps the lattice lines of successive octaves from falling on
        // top of each other.
        x *= 2.03, y *= 2.03, z *= 2.03;
        a *= 0.5;
    }
    return s / norm;
}

struct Rgb {
    double r, g, b;
};
// Clamping t lets callers pass an open-ended ramp such as (cap - 76) / 3: below 0 it gives a,
// above 1 it gives b.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Does not clamp, so channels may pass 1 here; the saturating casts in Planet limit them when the
// texel is stored.
Rgb Scale(Rgb a, double s) { return {a.r * s, a.g * s, a.b * s}; }

// A map whose texel at (u, v) is `shade` of the point on the unit sphere (x, y up, z) and the
// latitude in degrees; u runs east from longitude −180, v from the north pole down.
cv::Mat Planet(int w, int h, const std::function<Rgb(double, double, double, double, double)>& shade) {
    cv::Mat img(h, w, CV_8UC3);
    for (int j = 0; j < h; ++j) {
        // Samples at texel centres, so no row lies exactly on a pole: with 256 rows the first is
        // at about 89.65 degrees.
        const double lat = 90.0 - (j + 0.5) * 180.0 / h;
        for (int i = 0; i < w; ++i) {
            const double lon = -180.0 + (i + 0.5) * 360.0 / w;
            const double la = lat * kPi / 180, lo = lon * kPi / 180;
            // Shading from the 3D point is what closes the map: the first and last columns, at
            // about -179.65 and 179.65 degrees for 512 columns, are close neighbours on the sphere
            // and get nearly equal noise. A shade that uses lon directly has to keep its features
            // away from the 180 degree edge.
            const double x = std::cos(la) * std::cos(lo), y = std::sin(la), z = std::cos(la) * std::sin(lo);
            const Rgb c = shade(x, y, z, lat, lon);
            img.at<cv::Vec3b>(j, i) =
                cv::Vec3b(cv::saturate_cast<uint8_t>(c.b * 255), cv::saturate_cast<uint8_t>(c.g * 255),
                          cv::saturate_cast<uint8_t>(c.r * 255));
        }
    }
    return img;
}

// Craters: darker floors inside bright rims, at random places on the sphere.
double Craters(double x, double y, double z, int seed, int count, double maxRadius) {
    double shade = 0;
    for (int k = 0; k < count; ++k) {
        // A uniform height along the axis together with a uniform angle spreads the centres evenly
        // over the sphere's area; a uniform latitude would crowd them at the poles.
        const double cz = Hash(k, 1, 2, seed) * 2 - 1, phi = Hash(k, 3, 4, seed) * 2 * kPi;
        const double rr = std::sqrt(1 - cz * cz);
        const double cx = rr * std::cos(phi), cy = cz, cw = rr * std::sin(phi);
        // Cubing the hash makes small craters far more common than large ones: a hash of 0.5 gives
        // about 0.26 of maxRadius, and only 1 gives the full radius.
        const double radius = maxRadius * (0.15 + 0.85 * std::pow(Hash(k, 5, 6, seed), 3));
        // Angular distance to the centre in units of the crater's radius, so d = 1 is the rim. The
        // clamp is needed because rounding can push the dot product just past 1, where acos
        // returns NaN.
        const double d = std::acos(std::clamp(x * cx + y * cy + z * cw, -1.0, 1.0)) / radius;
        // The floor is darkest in the middle, -0.18 at d = 0, and fades to -0.027 at 0.85. The rim
        // then rises from 0 to +0.22 at d = 1 and falls back to 0 at 1.15.
        if (d < 0.85)
            shade -= 0.18 * (1 - d);
        else if (d < 1.15)
            shade += 0.22 * (1 - std::abs(d - 1) / 0.15);
    }
    return shade;
}

// The extension chooses the encoder settings, and quality matters only for .jpg. A failed write
// ends the whole program with status 1, leaving the files already written in place. imwrite does
// not create folders, so the target folder must exist beforehand.
void Write(const std::string& path, const cv::Mat& img, int quality = 88) {
    std::vector<int> params;
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg")
        params = {cv::IMWRITE_JPEG_QUALITY, quality};
    else
        params = {cv::IMWRITE_PNG_COMPRESSION, 9};
    if (!cv::imwrite(path, img, params)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::printf("%s\n", path.c_str());
}

// Each noise or crater call within a planet has its own seed, so its layers do not line up, and no
// two planets share a pattern. Changing a seed redraws only the layer that uses it.
void Planets(const std::string& out) {
    const int W = 512, H = 256;
    Write(out + "/mercury.jpg", Planet(W, H, [](double x, double y, double z, double, double) {
              const double n = Fbm(x * 4, y * 4, z * 4, 11);
              const double c = Craters(x, y, z, 12, 90, 0.22);
              return Scale(Mix({0.45, 0.42, 0.4}, {0.7, 0.66, 0.6}, n), 1 + c);
          }));
    Write(out + "/venus.jpg", Planet(W, H, [](double x, double y, double z, double lat, double) {
              const double warp = Fbm(x * 2, y * 2, z * 2, 21);
              // The noise shifts the phase of the latitude bands by up to 6 radians, nearly a full
              // cycle, which bends them into swirls.
              const double bands = 0.5 + 0.5 * std::sin(lat * 0.09 + warp * 6);
              return Mix({0.85, 0.62, 0.3}, {0.98, 0.88, 0.62},
                         bands * 0.7 + Fbm(x * 6, y * 6, z * 6, 22) * 0.3);
          }));
    Write(out + "/mars.jpg", Planet(W, H, [](double x, double y, double z, double lat, double lon) {
              const double n = Fbm(x * 3, y * 3, z * 3, 31);
              Rgb c = Mix({0.78, 0.36, 0.16}, {0.9, 0.55, 0.3}, Fbm(x * 8, y * 8, z * 8, 32));
              // The ramp starts at zero on the threshold, so dark regions have no hard edge; they
              // reach the full dark colour at n = 0.76.
              if (n > 0.56) c = Mix(c, {0.42, 0.2, 0.12}, (n - 0.56) * 5);
              c = Scale(c, 1 + Craters(x, y, z, 33, 40, 0.12) * 0.6);
              // The comparison is stored as 1 or 0. It marks a strip 3.2 degrees of latitude wide
              // that wavers round latitude -8, and the longitude limits keep it clear of the map's
              // edge.
              const double canyon =
                  std::abs(lat + 8 + 4 * std::sin(lon * 0.05)) < 1.6 && lon > -100 && lon < -20;
              if (canyon) c = Scale(c, 0.55);
              // Noise adds up to 6 degrees to the absolute latitude, giving both caps a ragged
              // edge. At latitude 73 ice begins where the noise passes 0.5, and it is complete 3
              // degrees further on.
              const double cap = std::abs(lat) + 6 * Fbm(x * 5, y * 5, z * 5, 34);
              if (cap > 76) c = Mix(c, {0.97, 0.95, 0.93}, (cap - 76) / 3);
              return c;
          }));
    Write(out + "/jupiter.jpg", Planet(W, H, [](double x, double y, double z, double lat, double lon) {
              // The higher y frequency squeezes the noise in latitude, so features stretch along
              // the bands. Centred on zero and multiplied by 7, it moves the band edges by at most
              // 3.5 degrees.
              const double turb = Fbm(x * 3, y * 8, z * 3, 41) - 0.5;
              const double b = lat + turb * 7;
              const Rgb cream{0.93, 0.87, 0.76}, tan{0.8, 0.6, 0.42}, brown{0.6, 0.38, 0.25},
                  white{0.97, 0.95, 0.9};
              const double s = std::sin(b * 0.32), t = std::sin(b * 0.11 + 1.0);
              // The fast wave s, one cycle in about 20 degrees, alternates dark and light bands,
              // while the slow wave t, about 57 degrees, varies the tone within each kind.
              Rgb c = Mix(Mix(brown, tan, 0.5 + 0.5 * t), Mix(cream, white, 0.5 + 0.5 * t), 0.5 + 0.5 * s);
              c = Scale(c, 0.9 + 0.2 * Fbm(x * 12, y * 24, z * 12, 42));
              // The Great Red Spot, with a swirl round it.
              const double dl = (lon - 40) / 14, dt = (lat + 22) / 7;
              // Squared distance in units of the ellipse's half axes, 14 degrees of longitude by 7
              // of latitude, so d = 1 is its edge.
              const double d = dl * dl + dt * dt;
              // Inside the ellipse the spot colour has weight 0.9; from there it fades to nothing
              // at d = 1.6, for instance 0.45 at d = 1.3. Both formulas give 0.9 at d = 1, so no
              // step shows.
              if (d < 1.6)
                  c = Mix(c, Mix({0.75, 0.32, 0.2}, {0.88, 0.55, 0.4}, d / 1.6),
                          d < 1 ? 0.9 : (1.6 - d) / 0.6 * 0.9);
              return c;
          }));
    Write(out + "/saturn.jpg", Planet(W, H, [](double x, double y, double z, double lat, double) {
              const double b = lat + (Fbm(x * 3, y * 10, z * 3, 51) - 0.5) * 4;
              const double s = 0.5 + 0.5 * std::sin(b * 0.25), t = 0.5 + 0.5 * std::sin(b * 0.07);
              return Mix(Mix({0.78, 0.64, 0.42}, {0.9, 0.8, 0.6}, t), {0.96, 0.9, 0.74}, s * 0.6);
          }));
    Write(out + "/uranus.jpg", Planet(W, H, [](double x, double y, double z, double lat, double) {
              const double s = 0.5 + 0.5 * std::sin(lat * 0.12 + Fbm(x * 2, y * 6, z * 2, 61) * 2);
              return Mix({0.55, 0.8, 0.85}, {0.7, 0.9, 0.93}, s * 0.5 + 0.25);
          }));
    Write(out + "/neptune.jpg", Planet(W, H, [](double x, double y, double z, double lat, double lon) {
              const double b = lat + (Fbm(x * 3, y * 9, z * 3, 71) - 0.5) * 8;
              Rgb c = Mix({0.16, 0.3, 0.78}, {0.3, 0.5, 0.95}, 0.5 + 0.5 * std::sin(b * 0.2));
              const double dl = (lon + 60) / 12, dt = (lat + 20) / 6;
              // Unlike Jupiter's spot, this one has no fade: the weight is 0.8 right up to the
              // ellipse's edge.
              if (dl * dl + dt * dt < 1) c = Mix(c, {0.08, 0.14, 0.45}, 0.8);
              const double cloud = Fbm(x * 6, y * 14, z * 6, 72);
              if (cloud > 0.66) c = Mix(c, {0.92, 0.95, 1}, (cloud - 0.66) * 4);
              return c;
          }));
    Write(out + "/moon.jpg", Planet(W, H, [](double x, double y, double z, double, double) {
              const double n = Fbm(x * 2.5, y * 2.5, z * 2.5, 81);
              Rgb c = Mix({0.55, 0.55, 0.53}, {0.8, 0.79, 0.76}, Fbm(x * 9, y * 9, z * 9, 82));
              if (n > 0.55) c = Mix(c, {0.32, 0.32, 0.33}, (n - 0.55) * 6);
              // Craters come last so that they darken and brighten the dark plains and the lighter
              // ground alike.
              return Scale(c, 1 + Craters(x, y, z, 83, 120, 0.16));
          }));
}

// Saturn's rings along a strip: u from the inner edge (0) to the outer (1); alpha in the PNG.
void Rings(const std::string& out) {
    // All eight rows are equal; the picture varies only along its width.
    cv::Mat img(8, 512, CV_8UC4);
    for (int i = 0; i < img.cols; ++i) {
        const double u = (i + 0.5) / img.cols;
        // The product of two sines of different frequency gives ringlets of uneven strength.
        // Before the cuts below, alpha lies between 0.2 and 1.
        double a = 0.55 + 0.35 * std::sin(u * 90) * std::sin(u * 23) + 0.1 * Noise(u * 60, 0, 0, 91);
        if (u < 0.06 || u > 0.97) a = 0;
        if (u > 0.62 && u < 0.68) a *= 0.08;  // the Cassini division
        // The two terms add up to u / 0.25, a straight ramp that halves alpha at u = 0.125 and
        // meets full strength at 0.25.
        if (u < 0.25) a *= u / 0.25 * 0.6 + 0.4 * (u / 0.25);
        const Rgb c = Mix({0.72, 0.62, 0.48}, {0.95, 0.9, 0.8}, 0.5 + 0.5 * std::sin(u * 40));
        for (int j = 0; j < img.rows; ++j)
            img.at<cv::Vec4b>(j, i) =
                cv::Vec4b(cv::saturate_cast<uint8_t>(c.b * 255), cv::saturate_cast<uint8_t>(c.g * 255),
                          cv::saturate_cast<uint8_t>(c.r * 255),
                          cv::saturate_cast<uint8_t>(std::clamp(a, 0.0, 1.0) * 255));
    }
    Write(out + "/saturn-rings.png", img);
}

// A round soft glow, white with alpha, for the particle corona.
void Glow(const std::string& out) {
    cv::Mat img(64, 64, CV_8UC4);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i) {
            const double dx = (i + 0.5) / 32 - 1, dy = (j + 0.5) / 32 - 1;
            const double r = std::sqrt(dx * dx + dy * dy);
            // The factor (1 - r) brings alpha to exactly zero on the inscribed circle, where the
            // exponential alone would leave a faint visible edge. In the corners r exceeds 1 and
            // the product is negative, hence the clamp. At r = 0.5 alpha is about 0.143, stored as
            // 37.
            const double a = std::clamp(std::exp(-r * r * 5) * (1 - r), 0.0, 1.0);
            img.at<cv::Vec4b>(j, i) = cv::Vec4b(255, 255, 255, cv::saturate_cast<uint8_t>(a * 255));
        }
    Write(out + "/glow.png", img);
}

// The Earth: the day map as it is, the night map brightened where the cities are and dark elsewhere.
void Earth(const std::string& xplanet, const std::string& out) {
    cv::Mat day = cv::imread(xplanet + "/earth.jpg"), night = cv::imread(xplanet + "/night.jpg");
    // imread reports a missing or undecodable file as an empty image, and resizing an empty image
    // would throw.
    if (day.empty() || night.empty()) {
        std::fprintf(stderr, "cannot read %s/earth.jpg and night.jpg (Debian's xplanet-images)\n",
                     xplanet.c_str());
        std::exit(1);
    }
    cv::resize(day, day, cv::Size(1024, 512), 0, 0, cv::INTER_AREA);
    cv::resize(night, night, cv::Size(1024, 512), 0, 0, cv::INTER_AREA);
    // Maps each channel to v * 1.6 - 20 with saturation: values up to 12 become black, which
    // removes the faint background, and values from 172 up become 255.
    night.convertTo(night, -1, 1.6, -20);
    Write(out + "/earth.jpg", day, 86);
    Write(out + "/earth-night.jpg", night, 80);
}

// ---- the printed pages ----

void Stars(cv::Mat& img, cv::RNG& rng, int count) {
    for (int i = 0; i < count; ++i) {
        // Centres start at row 60, below the title bar that Frame paints over rows 0 to 54. The
        // upper bound of an integer uniform is exclusive, so the centre stays inside the image.
        cv::Point c(rng.uniform(0, img.cols), rng.uniform(60, img.rows));
        const int b = rng.uniform(150, 256);
        const cv::Scalar colour(b, b, rng.uniform(180, 256));
        // About one star in six gets a cross of thin rays under its dot.
        if (rng.uniform(0, 6) == 0) {
            const int r = rng.uniform(4, 9);
            cv::line(img, c - cv::Point(r, 0), c + cv::Point(r, 0), colour, 1, cv::LINE_AA);
            cv::line(img, c - cv::Point(0, r), c + cv::Point(0, r), colour, 1, cv::LINE_AA);
        }
        cv::circle(img, c, rng.uniform(1, 3), colour, -1, cv::LINE_AA);
    }
}

// Shapes scattered over the page in the page's own palette, which is what the tracker holds on to.
void Shapes(cv::Mat& img, cv::RNG& rng, int count, const std::vector<cv::Scalar>& palette) {
    // The palette must hold at least one colour, since the index is drawn from its size. Each
    // shape dims its colour to between 0.6 and 1 of full strength, so a few entries give many
    // shades.
    for (int i = 0; i < count; ++i) {
        const cv::Scalar colour =
            palette[size_t(rng.uniform(0, int(palette.size())))] * (0.6 + 0.4 * rng.uniform(0.0, 1.0));
        const cv::Point c(rng.uniform(0, img.cols), rng.uniform(60, img.rows));
        const int r = rng.uniform(5, 26);
        switch (rng.uniform(0, 4)) {
            case 0:
                cv::circle(img, c, r, colour, rng.uniform(0, 2) ? -1 : 2, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(img, c, c + cv::Point(rng.uniform(-30, 30), rng.uniform(-30, 30)), colour, -1);
                break;
            case 2: {
                std::vector<cv::Point> poly;
                // Five random points may make an outline that crosses itself, which fillPoly
                // accepts.
                for (int k = 0; k < 5; ++k)
                    poly.push_back(c + cv::Point(rng.uniform(-r * 2, r * 2), rng.uniform(-r * 2, r * 2)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
                break;
            }
            default:
                cv::line(img, c, c + cv::Point(rng.uniform(-50, 50), rng.uniform(-50, 50)), colour,
                         rng.uniform(2, 5), cv::LINE_AA);
        }
    }
}

// Has to be drawn last: it paints over whatever strayed into the title strip and puts the border
// on top of shapes that run off the page.
void Frame(cv::Mat& img, const char* title) {
    cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, 54), cv::Scalar(40, 40, 40), -1);
    cv::putText(img, title, cv::Point(16, 38), cv::FONT_HERSHEY_DUPLEX, 1.0, cv::Scalar(255, 255, 255), 2,
                cv::LINE_AA);
    cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, img.rows - 1), cv::Scalar(20, 20, 20), 4);
}

void Ringed(cv::Mat& img, cv::Point c, int r, cv::Scalar body, cv::Scalar ring) {
    // Angles 180 to 360 are the ring's upper half, drawn first so that the body hides part of it.
    // The lower half follows after the body and passes in front, which makes the ring seem to go
    // round it.
    cv::ellipse(img, c, cv::Size(r * 2, r / 2), -15, 180, 360, ring, 3, cv::LINE_AA);
    cv::circle(img, c, r, body, -1, cv::LINE_AA);
    for (int k = -2; k <= 2; ++k)
        cv::ellipse(img, c + cv::Point(0, k * r / 3), cv::Size(r * 9 / 10, r / 8), 0, 0, 360, body * 0.75, 2,
                    cv::LINE_AA);
    cv::ellipse(img, c, cv::Size(r * 2, r / 2), -15, 0, 180, ring, 3, cv::LINE_AA);
}

void Pages(const std::string& out) {
    const cv::Scalar navy(70, 30, 20), night(40, 18, 10);
    {  // Jupiter and its moons
        // Each page has its own generator in its own block, so a change in the number of draws on
        // one page leaves the others as they were.
        cv::RNG rng(5101);
        cv::Mat img(680, 480, CV_8UC3, navy);
        Stars(img, rng, 260);
        Shapes(img, rng, 90,
               {{60, 140, 230}, {90, 200, 250}, {200, 160, 90}, {240, 240, 240}, {80, 90, 200}});
        Ringed(img, {240, 330}, 90, {120, 170, 220}, {160, 220, 240});
        for (int k = 0; k < 4; ++k)
            cv::circle(img, cv::Point(70 + k * 110, 560), 14 + k * 3, cv::Scalar(180 - k * 30, 200, 230), -1,
                       cv::LINE_AA);
        Frame(img, "Page 5: Jupiter");
        Write(out + "/space1.png", img);
    }
    {  // the solar system: the sun and eight orbits
        cv::RNG rng(5202);
        cv::Mat img(680, 480, CV_8UC3, night);
        Stars(img, rng, 220);
        const cv::Point sun(240, 370);
        // The orbits grow by 27 by 20 pixels a step. The eighth spans x 24 to 456 and y 210 to
        // 530, inside the page and below the title bar.
        for (int k = 1; k <= 8; ++k)
            cv::ellipse(img, sun, cv::Size(k * 27, k * 20), 0, 0, 360, cv::Scalar(140, 140, 160), 1,
                        cv::LINE_AA);
        Shapes(img, rng, 80,
               {{30, 160, 250}, {60, 90, 230}, {220, 200, 120}, {200, 120, 240}, {120, 230, 160}});
        // The sun and planets are drawn after the scattered shapes so that none of those can cover
        // them.
        cv::circle(img, sun, 34, cv::Scalar(40, 190, 255), -1, cv::LINE_AA);
        const cv::Scalar planets[] = {{150, 150, 160}, {120, 200, 240}, {220, 140, 60},  {60, 90, 220},
                                      {120, 170, 220}, {150, 210, 230}, {230, 220, 160}, {230, 120, 60}};
        for (int k = 1; k <= 8; ++k) {
            // Steps of 2.1 radians spread the planets round the sun. The half axes below repeat
            // those of the orbit ellipses, so the two must change together to keep each planet on
            // its line.
            const double a = k * 2.1;
            // The radius is 4 plus three times k % 4, so it cycles: 13 for the third planet, then
            // 4 for the fourth.
            cv::circle(img, sun + cv::Point(int(std::cos(a) * k * 27), int(std::sin(a) * k * 20)),
                       4 + k % 4 * 3, planets[k - 1], -1, cv::LINE_AA);
        }
        Frame(img, "Page 6: The Solar System");
        Write(out + "/space2.png", img);
    }
    {  // our Earth: a globe with its continents, and the animals round it
        cv::RNG rng(5303);
        cv::Mat img(680, 480, CV_8UC3, cv::Scalar(235, 225, 200));
        Shapes(img, rng, 110,
               {{40, 150, 60}, {200, 120, 30}, {30, 110, 200}, {60, 200, 230}, {160, 60, 120}});
        cv::circle(img, cv::Point(240, 360), 150, cv::Scalar(190, 120, 40), -1, cv::LINE_AA);
        // A second generator fixes the continents, so changing the scattered shapes does not
        // reshape the land.
        cv::RNG land(77);
        for (int k = 0; k < 9; ++k) {
            std::vector<cv::Point> poly;
            const cv::Point c(240 + land.uniform(-100, 100), 360 + land.uniform(-100, 100));
            // Nine evenly spaced angles taken in order, each with a random radius of 18 to 47,
            // give an irregular blob round its centre.
            for (int p = 0; p < 9; ++p) {
                const double a = p * 2 * kPi / 9;
                const int r = land.uniform(18, 48);
                poly.push_back(c + cv::Point(int(std::cos(a) * r), int(std::sin(a) * r)));
            }
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(70, 160, 80),
                         cv::LINE_AA);
        }
        cv::circle(img, cv::Point(240, 360), 150, cv::Scalar(60, 40, 20), 3, cv::LINE_AA);
        Frame(img, "Page 7: Our Earth");
        Write(out + "/space3.png", img);
    }
    {  // mountains and valleys: a contour map
        cv::RNG rng(5404);
        cv::Mat img(680, 480, CV_8UC3, cv::Scalar(210, 235, 225));
        // Starts below the title bar; the few rows between the bar and row 60 keep the plain paper
        // colour.
        for (int j = 60; j < img.rows; ++j)
            for (int i = 0; i < img.cols; ++i) {
                const double h = Fbm(i / 90.0, j / 90.0, 0.5, 101, 4);
                const int band = int(h * 14);
                const Rgb low{0.35, 0.65, 0.35}, mid{0.85, 0.75, 0.45}, high{0.6, 0.42, 0.3};
                // Two ramps that meet at the middle colour when h = 0.5. Mix's clamp holds heights
                // below 0.2 at the low colour and above 0.8 at the high one.
                const Rgb c = h < 0.5 ? Mix(low, mid, (h - 0.2) / 0.3) : Mix(mid, high, (h - 0.5) / 0.3);
                // Darkens heights within 0.05 of a step between the 14 levels, which draws the
                // contour lines: h = 0.5 gives 7.0 and a line, while h = 0.53 gives 7.42 and plain
                // colour. On gentle slopes the lines come out wider.
                const double line = std::abs(h * 14 - band - 0.5) > 0.45 ? 0.55 : 1.0;
                img.at<cv::Vec3b>(j, i) = cv::Vec3b(cv::saturate_cast<uint8_t>(c.b * 255 * line),
                                                    cv::saturate_cast<uint8_t>(c.g * 255 * line),
                                                    cv::saturate_cast<uint8_t>(c.r * 255 * line));
            }
        Shapes(img, rng, 60, {{200, 80, 40}, {30, 30, 160}, {40, 120, 40}, {20, 160, 220}});
        Frame(img, "Page 8: Mountains");
        Write(out + "/space4.png", img);
    }
    {  // a star is born: the star, its jets and its disk
        cv::RNG rng(5505);
        cv::Mat img(680, 480, CV_8UC3, cv::Scalar(35, 10, 15));
        Stars(img, rng, 320);
        Shapes(img, rng, 80,
               {{80, 60, 240}, {40, 160, 250}, {230, 120, 200}, {250, 200, 120}, {120, 80, 200}});
        const cv::Point c(240, 370);
        cv::ellipse(img, c, cv::Size(170, 50), -20, 0, 360, cv::Scalar(60, 140, 255), 6, cv::LINE_AA);
        cv::line(img, c + cv::Point(-40, -200), c + cv::Point(40, 200), cv::Scalar(255, 220, 170), 5,
                 cv::LINE_AA);
        // Sixteen rays, 22.5 degrees apart, run from 60 to 95 pixels out, just clear of the star's
        // radius of 55.
        for (int k = 0; k < 16; ++k) {
            const double a = k * kPi / 8;
            cv::line(img, c + cv::Point(int(std::cos(a) * 60), int(std::sin(a) * 60)),
                     c + cv::Point(int(std::cos(a) * 95), int(std::sin(a) * 95)), cv::Scalar(40, 200, 255), 4,
                     cv::LINE_AA);
        }
        // Drawn after the disk and the jet line, so the star covers the place where they cross.
        cv::circle(img, c, 55, cv::Scalar(60, 210, 255), -1, cv::LINE_AA);
        Frame(img, "Page 9: A Star");
        Write(out + "/space5.png", img);
    }
}

}  // namespace

// Returns 2 for a wrong argument count, while the helpers exit with 1 on a read or write failure.
// The space and pages folders must already exist under the assets folder. The steps share no data,
// but Earth is the only one that needs input files, so when those are missing the planets, rings
// and glow are already written and the pages are not.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_space_images XPLANET_IMAGES_DIR ASSETS_DIR\n");
        return 2;
    }
    const std::string xplanet = argv[1], assets = argv[2];
    Planets(assets + "/space");
    Rings(assets + "/space");
    Glow(assets + "/space");
    Earth(xplanet, assets + "/space");
    Pages(assets + "/pages");
    return 0;
}
