// Draws the demo book's coloring page and what goes with it, all from one description of the
// drawing, so that they agree by construction:
//   pages/coloring1.png            the printed page: line art of a fish in a framed drawing area,
//                                  with printed sea-floor art around it that carries the features
//                                  the tracker recognises the page by
//   coloring/coloring1-*.jpg       the page as a child colored it: crayon fills with visible strokes
//                                  and paper showing through, a few strokes over the lines
//   ui/reticle-*.png               the gaze reticle of the AR scenes: a ring edged in dark grey,
//                                  and the disc that fills while the gaze rests on an item
//   models/fish.gltf               the fish as a puffy cut-out: its outline raised into a rounded
//                                  body, each vertex's texture coordinates being where it lies in
//                                  the drawing area, so the captured drawing dresses it exactly
// Deterministic (fixed seeds). Usage: make_coloring_page CONTENT_DIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace {

// The printed page, in pixels (0.2 scene units wide, as the rest of the book).
constexpr int kPageW = 480, kPageH = 680;
// The drawing area (the region the app captures), in page pixels.
const cv::Rect kArea(40, 136, 400, 408);

const cv::Scalar kInk(25, 25, 25);
const cv::Scalar kPaper(246, 248, 248);

// The fish, in drawing-area pixels.
struct Fish {
    cv::Point body{180, 205};
    cv::Size bodyAxes{122, 86};
    std::vector<cv::Point> tail{{285, 205}, {378, 108}, {350, 205}, {378, 302}};
    std::vector<cv::Point> topFin{{118, 138}, {160, 64}, {236, 70}, {258, 132}};
    std::vector<cv::Point> bottomFin{{142, 275}, {176, 338}, {232, 330}, {226, 275}};
    cv::Point eye{100, 186};
    // Curved stripes across the body: arcs of circles through the body, centred far above.
    std::vector<int> stripeX{190, 245};
    std::vector<cv::Point> bubbles{{58, 62}, {34, 112}, {88, 30}, {340, 44}, {370, 356}};
    std::vector<int> bubbleR{16, 10, 8, 13, 11};
};

// The silhouette of the fish: body, tail and fins, filled.
cv::Mat Silhouette(const Fish& f, int scale = 1) {
    cv::Mat m(kArea.height * scale, kArea.width * scale, CV_8U, cv::Scalar(0));
    auto s = [scale](std::vector<cv::Point> p) {
        for (auto& q : p) q *= scale;
        return p;
    };
    cv::ellipse(m, f.body * scale, f.bodyAxes * scale, 0, 0, 360, 255, cv::FILLED, cv::LINE_8);
    cv::fillPoly(m, std::vector<std::vector<cv::Point>>{s(f.tail), s(f.topFin), s(f.bottomFin)}, 255,
                 cv::LINE_8);
    return m;
}

// Line art of the drawing area on white.
cv::Mat LineArt(const Fish& f) {
    cv::Mat a(kArea.height, kArea.width, CV_8UC3, kPaper);
    const int t = 3;
    // The outline of the whole silhouette, then the inner lines that split it into regions.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(Silhouette(f), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    cv::drawContours(a, contours, -1, kInk, t, cv::LINE_AA);
    cv::ellipse(a, f.body, f.bodyAxes, 0, 0, 360, kInk, t, cv::LINE_AA);
    // The stripes: arcs across the body, kept inside it.
    cv::Mat bodyMask(a.size(), CV_8U, cv::Scalar(0)), stripeInk(a.size(), CV_8U, cv::Scalar(0));
    cv::ellipse(bodyMask, f.body, f.bodyAxes, 0, 0, 360, 255, cv::FILLED);
    for (int x : f.stripeX) cv::circle(stripeInk, {x - 170, f.body.y}, 170, 255, t, cv::LINE_AA);
    a.setTo(kInk, (stripeInk > 110) & bodyMask);
    // Gill, eye, mouth.
    cv::ellipse(a, {f.body.x - 75, f.body.y}, {30, 62}, 0, -50, 50, kInk, t, cv::LINE_AA);
    cv::circle(a, f.eye, 17, kInk, t, cv::LINE_AA);
    cv::circle(a, f.eye + cv::Point(4, 0), 7, kInk, cv::FILLED, cv::LINE_AA);
    cv::ellipse(a, {f.body.x - f.bodyAxes.width + 22, f.body.y + 26}, {16, 10}, 0, 20, 160, kInk, t,
                cv::LINE_AA);
    for (size_t i = 0; i < f.bubbles.size(); ++i)
        cv::circle(a, f.bubbles[i], f.bubbleR[i], kInk, t, cv::LINE_AA);
    return a;
}

// The printed page: a title band, the framed drawing area, and printed sea-floor art around it.
cv::Mat Page(const Fish& f) {
    cv::Mat p(kPageH, kPageW, CV_8UC3, kPaper);
    cv::RNG rng(31337);
    // Printed art, in colour, everywhere outside the drawing area: pebbles, shells, weed, stars.
    // Shapes of every size, form and colour, so no two corners of the print look alike.
    for (int i = 0; i < 520; ++i) {
        cv::Point c(rng.uniform(0, kPageW), rng.uniform(0, kPageH));
        if (c.x > kArea.x - 10 && c.x < kArea.br().x + 10 && c.y > kArea.y - 10 && c.y < kArea.br().y + 10)
            continue;
        cv::Scalar col(rng.uniform(20, 235), rng.uniform(20, 235), rng.uniform(20, 235));
        const int r = rng.uniform(5, 26);
        switch (rng.uniform(0, 5)) {
            case 0:
                cv::ellipse(p, c, {r, rng.uniform(3, r + 1)}, rng.uniform(0, 180), 0, 360, col, cv::FILLED,
                            cv::LINE_AA);
                break;
            case 1: {  // a pebble or shell: an irregular polygon
                std::vector<cv::Point> poly;
                for (int k = 0; k < 5; ++k)
                    poly.push_back(c + cv::Point(rng.uniform(-r * 2, r * 2), rng.uniform(-r * 2, r * 2)));
                cv::fillPoly(p, std::vector<std::vector<cv::Point>>{poly}, col, cv::LINE_AA);
                break;
            }
            case 2: {  // a starfish of its own size and spikiness
                std::vector<cv::Point> star;
                const double a0 = rng.uniform(0.0, 6.28), inner = rng.uniform(0.3, 0.6);
                const int arms = rng.uniform(4, 7);
                for (int k = 0; k < arms * 2; ++k) {
                    const double a = a0 + k * CV_PI / arms, rr = k % 2 ? r * inner : r * 1.3;
                    star.emplace_back(c.x + int(rr * std::cos(a)), c.y + int(rr * std::sin(a)));
                }
                cv::fillPoly(p, std::vector<std::vector<cv::Point>>{star}, col, cv::LINE_AA);
                break;
            }
            case 3:  // a blade of weed
                cv::line(p, c, c + cv::Point(rng.uniform(-30, 30), -rng.uniform(15, 60)), col,
                         rng.uniform(2, 7), cv::LINE_AA);
                break;
            default:
                cv::rectangle(p, c, c + cv::Point(rng.uniform(-30, 30), rng.uniform(-30, 30)), col,
                              cv::FILLED);
        }
    }
    // Title band.
    cv::rectangle(p, {0, 0}, {kPageW - 1, 62}, cv::Scalar(120, 60, 20), cv::FILLED);
    cv::putText(p, "Colour the fish!", {22, 44}, cv::FONT_HERSHEY_DUPLEX, 1.2, cv::Scalar(255, 255, 255), 2,
                cv::LINE_AA);
    cv::putText(p, "Page 5", {390, 40}, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(200, 230, 255), 1,
                cv::LINE_AA);
    // Name line at the bottom.
    cv::rectangle(p, {30, 600}, {300, 640}, kPaper, cv::FILLED);
    cv::putText(p, "My name:", {40, 628}, cv::FONT_HERSHEY_SIMPLEX, 0.7, kInk, 2, cv::LINE_AA);
    cv::line(p, {150, 630}, {290, 630}, kInk, 2, cv::LINE_AA);
    // The drawing area and its frame.
    LineArt(f).copyTo(p(kArea));
    cv::rectangle(p, kArea.tl() - cv::Point(4, 4), kArea.br() + cv::Point(3, 3), kInk, 5, cv::LINE_AA);
    cv::rectangle(p, {0, 0}, {kPageW - 1, kPageH - 1}, cv::Scalar(20, 20, 20), 4);
    return p;
}

// Crayon on paper: the region `mask` (grown or shrunk a little, as a child's hand goes) gets
// strokes of `colour` at a slant, denser in the middle of each stroke, with paper between them.
void Crayon(cv::Mat& layer, const cv::Mat& mask, cv::Scalar colour, cv::RNG& rng, int spill) {
    cv::Mat m = mask.clone();
    if (spill > 0)
        cv::dilate(m, m, cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * spill + 1, 2 * spill + 1}));
    cv::Mat strokes(layer.size(), CV_8U, cv::Scalar(0));
    const double angle = rng.uniform(0.45, 0.75);
    const cv::Point2d d(std::cos(angle), -std::sin(angle));
    for (int i = 0; i < layer.rows * 3; ++i) {
        cv::Point2d c(rng.uniform(0, layer.cols), rng.uniform(0, layer.rows));
        if (!m.at<uint8_t>(int(c.y), int(c.x))) continue;
        const double len = rng.uniform(10.0, 40.0);
        cv::line(strokes, c - d * len, c + d * len, rng.uniform(150, 256), rng.uniform(2, 4), cv::LINE_AA);
    }
    cv::GaussianBlur(strokes, strokes, {3, 3}, 0.8);
    strokes &= m;
    for (int y = 0; y < layer.rows; ++y)
        for (int x = 0; x < layer.cols; ++x) {
            const float a = strokes.at<uint8_t>(y, x) / 255.0f * 0.92f;
            if (a <= 0) continue;
            cv::Vec3b& px = layer.at<cv::Vec3b>(y, x);
            for (int k = 0; k < 3; ++k) px[k] = cv::saturate_cast<uint8_t>(px[k] * (1 - a) + colour[k] * a);
        }
}

// The region of the line art that holds `seed`: flood-filled up to the ink.
cv::Mat RegionAt(const cv::Mat& art, cv::Point seed) {
    cv::Mat gray, mask(art.rows + 2, art.cols + 2, CV_8U, cv::Scalar(0));
    cv::cvtColor(art, gray, cv::COLOR_BGR2GRAY);
    cv::floodFill(gray, mask, seed, 0, nullptr, 60, 60,
                  4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    return mask(cv::Rect(1, 1, art.cols, art.rows)).clone();
}

struct Fill {
    cv::Point seed;     // drawing-area pixels
    cv::Scalar colour;  // BGR
};

// The page as colored: crayon layers multiplied over the print, so the ink stays dark.
cv::Mat Colored(const cv::Mat& page, const Fish&, const std::vector<Fill>& fills, uint64_t seed,
                const std::vector<std::pair<cv::Point, cv::Point>>& overStrokes, cv::Scalar overColour) {
    cv::RNG rng(seed);
    cv::Mat art = page(kArea).clone();
    cv::Mat layer(art.size(), CV_8UC3, cv::Scalar(255, 255, 255));
    for (const Fill& f : fills) Crayon(layer, RegionAt(art, f.seed), f.colour, rng, rng.uniform(0, 3));
    for (auto& [a, b] : overStrokes) {
        cv::Mat m(art.size(), CV_8U, cv::Scalar(0));
        cv::line(m, a, b, 255, 9, cv::LINE_AA);
        Crayon(layer, m, overColour, rng, 0);
    }
    cv::Mat out = page.clone();
    cv::Mat region = out(kArea);
    for (int y = 0; y < region.rows; ++y)
        for (int x = 0; x < region.cols; ++x) {
            cv::Vec3b& px = region.at<cv::Vec3b>(y, x);
            const cv::Vec3b l = layer.at<cv::Vec3b>(y, x);
            for (int k = 0; k < 3; ++k) px[k] = uint8_t(px[k] * l[k] / 255);
        }
    return out;
}

// --- The model -----------------------------------------------------------------------------

struct V3 {
    float x, y, z;
};

std::string Base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int val = 0, bits = -6;
    for (unsigned char c : in) {
        val = (val << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(t[(val >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6) out.push_back(t[((val << 8) >> (bits + 8)) & 0x3F]);
    while (out.size() % 4) out.push_back('=');
    return out;
}

template <class T>
void Append(std::string& bin, const std::vector<T>& v) {
    bin.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// The fish's outline raised into a rounded, closed body. Positions in the engine's frame (x
// right, y up, the front facing -z), metres, standing on y = 0; texture coordinates (v up) are
// where each point lies in the drawing area, so the front shows the drawing as printed and the
// back its mirror image.
bool WriteModel(const Fish& f, const std::string& path) {
    constexpr float kMetresPerPixel = 0.2f / kPageW;  // as large as the drawing
    constexpr float kThickness = 0.45f;               // half-depth per pixel of inset
    constexpr float kRound = 36.0f;                   // inset (px) where the body is full
    const cv::Mat sil = Silhouette(f);
    cv::Mat dist;
    cv::distanceTransform(sil, dist, cv::DIST_L2, 5);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(sil, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    std::vector<cv::Point> outline;
    cv::approxPolyDP(contours[0], outline, 1.2, true);

    cv::Subdiv2D subdiv(cv::Rect(-2, -2, kArea.width + 4, kArea.height + 4));
    std::vector<cv::Point2f> pts;
    for (auto& p : outline) pts.emplace_back(float(p.x), float(p.y));
    for (int y = 4; y < kArea.height; y += 9)
        for (int x = 4 + (y / 9 % 2) * 4; x < kArea.width; x += 9)
            if (dist.at<float>(y, x) > 4.5f) pts.emplace_back(float(x), float(y));
    for (auto& p : pts) subdiv.insert(p);
    const size_t boundary = outline.size();

    auto inset = [&](cv::Point2f p) {
        const int x = std::clamp(int(p.x + 0.5f), 0, kArea.width - 1),
                  y = std::clamp(int(p.y + 0.5f), 0, kArea.height - 1);
        return dist.at<float>(y, x);
    };
    auto depth = [&](size_t i) {
        if (i < boundary) return 0.0f;
        const float t = std::min(inset(pts[i]) / kRound, 1.0f);
        return std::sqrt(1 - (1 - t) * (1 - t)) * kRound * kThickness;
    };
    float lowest = 0;  // the lowest point of the drawing: the model stands on it
    for (auto& p : pts) lowest = std::max(lowest, p.y);
    const float cx = kArea.width / 2.0f;

    // Vertices: the outline once (shared by both faces), then the inner points of the front,
    // then those of the back.
    std::vector<V3> pos, nrm;
    std::vector<float> uv;
    std::vector<int> index(pts.size() * 2, -1);
    auto add = [&](size_t i, float side) {
        const cv::Point2f p = pts[i];
        const float z = -side * depth(i);
        pos.push_back({(p.x - cx) * kMetresPerPixel, (lowest - p.y) * kMetresPerPixel, z * kMetresPerPixel});
        nrm.push_back({0, 0, 0});
        uv.push_back(p.x / kArea.width);
        uv.push_back(1 - p.y / kArea.height);
        return int(pos.size() - 1);
    };
    for (size_t i = 0; i < boundary; ++i) index[i] = index[pts.size() + i] = add(i, 1);
    for (size_t i = boundary; i < pts.size(); ++i) index[i] = add(i, 1);
    for (size_t i = boundary; i < pts.size(); ++i) index[pts.size() + i] = add(i, -1);

    std::vector<uint32_t> tris;
    std::vector<cv::Vec6f> list;
    subdiv.getTriangleList(list);
    auto find = [&](float x, float y) -> int {
        for (size_t i = 0; i < pts.size(); ++i)
            if (std::abs(pts[i].x - x) < 1e-3f && std::abs(pts[i].y - y) < 1e-3f) return int(i);
        return -1;
    };
    for (auto& t : list) {
        int a = find(t[0], t[1]), b = find(t[2], t[3]), c = find(t[4], t[5]);
        if (a < 0 || b < 0 || c < 0) continue;
        const cv::Point2f m((t[0] + t[2] + t[4]) / 3, (t[1] + t[3] + t[5]) / 3);
        if (cv::pointPolygonTest(outline, m, false) <= 0) continue;
        // Image y runs down: in the engine's x-right, y-up view from the front, a triangle
        // that turns clockwise in the image turns counter-clockwise. Front faces of the engine
        // turn clockwise seen from their front (-z), so a front triangle must turn
        // counter-clockwise in the image.
        const float cross =
            (pts[b].x - pts[a].x) * (pts[c].y - pts[a].y) - (pts[b].y - pts[a].y) * (pts[c].x - pts[a].x);
        if (cross > 0) std::swap(b, c);  // now counter-clockwise in the image
        tris.insert(tris.end(), {uint32_t(index[a]), uint32_t(index[b]), uint32_t(index[c])});
        const size_t n = pts.size();
        tris.insert(tris.end(), {uint32_t(index[n + a]), uint32_t(index[n + c]), uint32_t(index[n + b])});
    }
    // Smooth normals from the faces (engine frame: front faces turn clockwise seen from the front).
    for (size_t t = 0; t < tris.size(); t += 3) {
        const V3 &a = pos[tris[t]], &b = pos[tris[t + 1]], &c = pos[tris[t + 2]];
        const V3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{c.x - a.x, c.y - a.y, c.z - a.z};
        // Left-handed: the outward normal of a clockwise face is e1 x e2.
        const V3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        for (int k = 0; k < 3; ++k) {
            V3& v = nrm[tris[t + k]];
            v.x += n.x, v.y += n.y, v.z += n.z;
        }
    }
    for (V3& n : nrm) {
        const float l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        n = l > 0 ? V3{n.x / l, n.y / l, n.z / l} : V3{0, 0, -1};
    }

    // glTF is right-handed with texture rows from the top and front faces counter-clockwise: x
    // and v are mirrored on the way out and the winding is turned round (a mirrored triangle
    // still looks clockwise from its front); the importer undoes all three.
    std::vector<float> gp, gn, gt;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i < pos.size(); ++i) {
        const float p[3] = {-pos[i].x, pos[i].y, pos[i].z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
        gp.insert(gp.end(), p, p + 3);
        gn.insert(gn.end(), {-nrm[i].x, nrm[i].y, nrm[i].z});
        gt.insert(gt.end(), {uv[i * 2], 1 - uv[i * 2 + 1]});
    }
    std::string bin;
    Append(bin, gp);
    Append(bin, gn);
    Append(bin, gt);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
    Append(bin, tris);
    const size_t n = pos.size();
    char json[4096];
    std::snprintf(json, sizeof json,
                  R"({"asset": {"version": "2.0", "generator": "scripts/make_coloring_page.cpp"},
 "scene": 0, "scenes": [{"nodes": [0]}],
 "nodes": [{"name": "Fish", "mesh": 0}],
 "materials": [{"name": "Fish", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 0.8}}],
 "meshes": [{"name": "Fish", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3, "material": 0}]}],
 "buffers": [{"byteLength": %zu, "uri": "data:application/octet-stream;base64,%%s"}],
 "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": %zu},
                 {"buffer": 0, "byteOffset": %zu, "byteLength": %zu},
                 {"buffer": 0, "byteOffset": %zu, "byteLength": %zu},
                 {"buffer": 0, "byteOffset": %zu, "byteLength": %zu}],
 "accessors": [{"bufferView": 0, "componentType": 5126, "count": %zu, "type": "VEC3", "min": [%g, %g, %g], "max": [%g, %g, %g]},
               {"bufferView": 1, "componentType": 5126, "count": %zu, "type": "VEC3"},
               {"bufferView": 2, "componentType": 5126, "count": %zu, "type": "VEC2"},
               {"bufferView": 3, "componentType": 5125, "count": %zu, "type": "SCALAR"}]}
)",
                  bin.size(), n * 12, n * 12, n * 12, n * 24, n * 8, n * 32, tris.size() * 4, n, lo[0], lo[1],
                  lo[2], hi[0], hi[1], hi[2], n, n, tris.size());
    std::string text(json);
    text.replace(text.find("%s"), 2, Base64(bin));
    std::ofstream out(path, std::ios::binary);
    out << text;
    std::printf("%s: %zu vertices, %zu triangles\n", path.c_str(), n, tris.size() / 3);
    return bool(out);
}

// The disc: white with soft edges on transparency (the scenes tint it). The ring: a white band
// edged in dark grey, so that it shows on a white label as well as on a dark sky. BGRA.
cv::Mat Reticle(bool disc) {
    constexpr int kSize = 64, kScale = 4;
    cv::Mat big(kSize * kScale, kSize * kScale, CV_8U, cv::Scalar(0));
    cv::Mat white = big.clone();
    const cv::Point c(kSize * kScale / 2, kSize * kScale / 2);
    if (disc) {
        cv::circle(big, c, 30 * kScale, 255, cv::FILLED);
        white.setTo(255);
    } else {
        cv::circle(big, c, 27 * kScale, 255, 8 * kScale);
        cv::circle(white, c, 27 * kScale, 255, 4 * kScale);
    }
    cv::Mat alpha, shade;
    cv::resize(big, alpha, {kSize, kSize}, 0, 0, cv::INTER_AREA);
    // Grey level 48 where only the edge is, white on the band; averaged within the covered part.
    cv::Mat grey;
    white.convertTo(grey, CV_32F, (255.0 - 48.0) / 255.0, 48.0);
    cv::resize(grey, shade, {kSize, kSize}, 0, 0, cv::INTER_AREA);
    shade.convertTo(shade, CV_8U);
    cv::Mat out;
    cv::Mat channels[4] = {shade, shade, shade, alpha};
    cv::merge(channels, 4, out);
    return out;
}

bool Write(const std::string& file, const cv::Mat& img) {
    const bool jpeg = file.size() > 4 && file.compare(file.size() - 4, 4, ".jpg") == 0;
    if (!cv::imwrite(file, img,
                     jpeg ? std::vector<int>{cv::IMWRITE_JPEG_QUALITY, 92}
                          : std::vector<int>{cv::IMWRITE_PNG_COMPRESSION, 9})) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    std::printf("%s\n", file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_coloring_page CONTENT_DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const Fish fish;
    const cv::Mat page = Page(fish);
    // BGR colours of a child's crayons.
    const cv::Scalar orange(30, 140, 250), red(40, 40, 220), blue(220, 120, 30), yellow(40, 220, 250),
        purple(170, 60, 150), green(60, 180, 60), sky(250, 220, 150), pink(180, 120, 250);
    // Seeds of the drawing's regions, in drawing-area pixels.
    const cv::Point head(85, 232), front(155, 205), band(215, 205), back(275, 205);
    const cv::Point tail(352, 150), topFin(190, 95), bottomFin(190, 310), water(20, 380), bubble(58, 62);
    // A first go: the fish only, quickly, with a stroke or two over the lines.
    const std::vector<Fill> first{{head, orange}, {front, orange}, {band, blue},      {back, orange},
                                  {tail, red},    {topFin, green}, {bottomFin, green}};
    // Colored some more: other stripes and fins, the water and a bubble as well.
    const std::vector<Fill> second{{head, yellow},   {front, orange}, {band, purple},
                                   {back, blue},     {tail, red},     {topFin, red},
                                   {bottomFin, red}, {water, sky},    {bubble, pink}};
    bool ok = Write(root + "/assets/pages/coloring1.png", page);
    ok &= Write(root + "/assets/coloring/coloring1-colored.jpg",
                Colored(page, fish, first, 7, {{{300, 180}, {330, 240}}, {{120, 100}, {150, 150}}}, red));
    ok &= Write(root + "/assets/coloring/coloring1-colored-more.jpg",
                Colored(page, fish, second, 11, {{{60, 300}, {130, 330}}, {{250, 60}, {300, 120}}}, blue));
    ok &= WriteModel(fish, root + "/assets/models/fish.gltf");
    ok &= Write(root + "/assets/ui/reticle-ring.png", Reticle(false));
    ok &= Write(root + "/assets/ui/reticle-disc.png", Reticle(true));
    return ok ? 0 : 1;
}
