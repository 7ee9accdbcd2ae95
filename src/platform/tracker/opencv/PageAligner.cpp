#include "platform/tracker/opencv/PageAligner.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/opencv/PageFeatures.h"

namespace arbook {

namespace {

// Work scales: the page is compared at the first of 1, 1/sqrt2, 1/2, ... of its reference size at
// or above the size it appears in the frame, so the warped frame is never stretched.
constexpr int kScaleSteps = 12;
// Larger pages are compared at a lower resolution: the cells' shifts are found to a fraction of
// a pixel, so precision holds while the cost stays bounded.
constexpr double kMaxWorkPixels = 80000;
// The frame is smoothed a little against sensor noise; the page is compared under each of these
// blurs (work pixels) and the one that suits the frame's focus is used.
constexpr double kFrameSmoothing = 1.0;
constexpr double kBlurs[PageAligner::kBlurCount] = {1.0, 2.2, 4.0};
// The cells: a grid over the page; a cell is textured when the page varies in it by at least
// kTextured grey levels (standard deviation), and agrees when it matches the frame at its place by
// at least kCellMatch (correlation) and nearly as well as anywhere around.
constexpr int kGrid = 8;
constexpr double kTextured = 6.0;
constexpr double kCellMatch = 0.5;
constexpr double kPeakMargin = 0.1;
// A cell blank on the page but varying by this much in the frame shows something else: it counts
// against the page (another drawing with some of the same shapes is not this page).
constexpr double kFrameTextured = 12.0;
// A first look this bad means another page or none: not worth aligning.
constexpr double kHopeless = 0.15;
// Alignment passes: one at half the work resolution with the widest search (reach), then at the
// work resolution with smaller searches. Radii in pixels of each pass's resolution.
constexpr int kCoarseRadius = 4;
constexpr int kFirstRadius = 3;
constexpr int kRadius = 2;
constexpr int kPasses = 6;
constexpr int kMaxRadius = 4;
constexpr int kMinCoarseSize = 48;  // shorter side of a coarse pass
constexpr int kEdgeInset = 3;       // pixels of the page's edge left out of its cells
// A cell pins a position in a direction when its correlation peak falls off by this much one pixel
// away in it (less for a blurred page, whose peaks are wider): a corner pins both directions, an
// edge only the one across it.
constexpr double kPinCurvature = 0.05;
constexpr double kFitThreshold = 0.75;  // work pixels: constraints this close to the fit always stay
constexpr int kMinConstraints = 12;     // rows of the fit (a corner gives two, an edge one)
constexpr double kDamping = 1e-3;
// Converged: the last pass moved the page's corners by less than kSettled (work pixels), and at
// the final pose at least kMinSitting cells, spread over kMinSpread of the page, say where they are.
constexpr double kSettled = 1.0;
constexpr int kMinSitting = 8;
constexpr double kMinSpread = 0.3;
// A frame blurred at least as much as the page's strongest blur is compared two steps coarser
// (half the resolution), where its blur spans half as many pixels, when the page is still this
// large there (shorter side, pixels).
constexpr int kMinBlurredSize = 64;
// How well a settled cell says where it is (work pixels), at best.
constexpr double kCellNoise = 0.3;

cv::Matx33d WorkFromReference(cv::Size work, int refW, int refH) {
    double kx = double(work.width) / refW, ky = double(work.height) / refH;
    return {kx, 0, 0.5 * kx - 0.5, 0, ky, 0.5 * ky - 0.5, 0, 0, 1};
}

bool InFrame(const cv::Point2f& p, cv::Size frame) {
    return p.x >= 0 && p.y >= 0 && p.x < frame.width && p.y < frame.height;
}

// Sum of products of two same-sized float rectangles.
double Dot(const cv::Mat& a, const cv::Rect& ra, const cv::Mat& b, const cv::Rect& rb) {
    double total = 0;
    for (int y = 0; y < ra.height; ++y) {
        const float* pa = a.ptr<float>(ra.y + y) + ra.x;
        const float* pb = b.ptr<float>(rb.y + y) + rb.x;
        float row = 0;
        for (int x = 0; x < ra.width; ++x) row += pa[x] * pb[x];
        total += row;
    }
    return total;
}

}  // namespace

struct PageAligner::Match {
    int blur = 0;
    double share = 0;    // agreement
    double reached = 0;  // the same share for cells whose best match lies within the search
    int textured = 0;
    int ringTextured = 0, ringAgree = 0;  // the outer ring's cells, which the share leaves out
    // What the cells say about where they are: a cell with a corner pins both directions, a cell
    // with an edge only the direction across it (`normal`); `offset` is from its place (work pixels)
    // to where it matched best.
    struct Constraint {
        cv::Point2f at;
        cv::Point2f offset;
        cv::Point2f normal;  // zero when pinned in both directions
    };
    std::vector<Constraint> constraints;
};

void PageAligner::Load(const std::vector<const TrackerDataSet::Target*>& targets) {
    targets_ = targets;
    decoded_.clear();
}

const PageAligner::Page* PageAligner::Decode(int t) const {
    auto it = std::find_if(decoded_.begin(), decoded_.end(), [&](const Page& p) { return p.target == t; });
    if (it != decoded_.end()) {
        std::rotate(it, it + 1, decoded_.end());
        return &decoded_.back();
    }
    Page p;
    p.target = t;
    p.reference = targets_[t]->ReferenceImage();
    if (p.reference.empty()) return nullptr;
    p.scales.resize(kScaleSteps);
    if (decoded_.size() == kDecodedPages) decoded_.erase(decoded_.begin());
    decoded_.push_back(std::move(p));
    return &decoded_.back();
}

int PageAligner::StepFor(int t, double wanted) const {
    const auto& target = *targets_[t];
    double cap = std::sqrt(kMaxWorkPixels / (double(target.referenceWidth) * target.referenceHeight));
    wanted = std::min(wanted, cap);
    return wanted >= 1 ? 0
                       : std::clamp(int(std::floor(std::log(1.0 / wanted) / std::log(std::sqrt(2.0)))), 0,
                                    kScaleSteps - 1);
}

const PageAligner::Scale& PageAligner::ScaleAt(const Page& page, int t, int step) const {
    auto& scale = const_cast<Page&>(page).scales[step];
    if (!scale.image.empty()) return scale;
    scale.scale = std::pow(std::sqrt(0.5), step);
    cv::Mat resized = page.reference;
    if (step > 0) cv::resize(page.reference, resized, cv::Size(), scale.scale, scale.scale, cv::INTER_AREA);
    scale.image = PageFeatures::ChannelImage(resized, targets_[t]->info.channel);
    const cv::Size work = scale.image.size();
    // Near the page's edge the frame blends the page with what lies around it, which the page image
    // does not show: cells are matched away from it.
    const int inset = kEdgeInset;
    const cv::Rect inside(inset, inset, std::max(0, work.width - 2 * inset),
                          std::max(0, work.height - 2 * inset));
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            int x0 = gx * work.width / kGrid, x1 = (gx + 1) * work.width / kGrid;
            int y0 = gy * work.height / kGrid, y1 = (gy + 1) * work.height / kGrid;
            Cell c;
            c.rect = cv::Rect(x0, y0, x1 - x0, y1 - y0);
            c.inner = c.rect & inside;
            // The outer ring holds the page's printed frame, which many pages of a book share.
            c.judged = gx > 0 && gy > 0 && gx < kGrid - 1 && gy < kGrid - 1;
            if (c.inner.width >= 4 && c.inner.height >= 4) scale.cells.push_back(c);
        }
    for (int b = 0; b < kBlurCount; ++b) {
        cv::Mat blurred, f;
        cv::GaussianBlur(scale.image, blurred, cv::Size(0, 0), kBlurs[b]);
        blurred.convertTo(f, CV_32F);
        for (auto& c : scale.cells) {
            cv::Mat roi = f(c.inner);
            c.sum[b] = cv::sum(roi)[0];
            c.sum2[b] = roi.dot(roi);
        }
        scale.blurred.push_back(blurred);
        scale.blurredF.push_back(f);
    }
    return scale;
}

PageAligner::Result PageAligner::Align(int t, const cv::Mat& frame, const cv::Matx33d& h) const {
    return Run(t, frame, h, true);
}

PageAligner::Result PageAligner::Check(int t, const cv::Mat& frame, const cv::Matx33d& h) const {
    return Run(t, frame, h, false);
}

PageAligner::Result PageAligner::Run(int t, const cv::Mat& frame, const cv::Matx33d& h, bool align) const {
    Result result;
    result.homography = h;
    const auto& target = *targets_[t];
    const Page* page = Decode(t);
    if (!page || frame.empty()) return result;
    float rw = float(target.referenceWidth), rh = float(target.referenceHeight);
    std::vector<cv::Point2f> outline{
        {-0.5f, -0.5f}, {rw - 0.5f, -0.5f}, {rw - 0.5f, rh - 0.5f}, {-0.5f, rh - 0.5f}},
        quad;
    cv::perspectiveTransform(outline, quad, cv::Matx33f(h));
    double area = cv::contourArea(quad);
    if (!(area > 16)) return result;
    int step = StepFor(t, std::sqrt(area / (double(rw) * rh)));

    // Matches the cells of `scale` into the frame seen through `hw` (work pixels -> frame
    // pixels), each within `radius` pixels of its place. `blur` < 0: chooses the page's blur.
    auto match = [&](const Scale& scale, const cv::Matx33d& hw, int radius, int blur) {
        Match m;
        const cv::Size work = scale.image.size();
        const int R = kMaxRadius;
        // The frame warped onto the page with a margin around it, for the searches.
        cv::Mat warped;
        cv::warpPerspective(frame, warped, hw * cv::Matx33d(1, 0, -R, 0, 1, -R, 0, 0, 1),
                            cv::Size(work.width + 2 * R, work.height + 2 * R),
                            cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
        cv::GaussianBlur(warped, warped, cv::Size(0, 0), kFrameSmoothing);
        cv::Mat w, sums, squares;
        warped.convertTo(w, CV_32F);
        cv::integral(w, sums, squares, CV_64F, CV_64F);
        // Sum of the frame's pixels, and of their squares, over a rectangle of the margined image.
        auto area = [](const cv::Mat& integral, const cv::Rect& r) {
            return integral.at<double>(r.br().y, r.br().x) - integral.at<double>(r.y, r.br().x) -
                   integral.at<double>(r.br().y, r.x) + integral.at<double>(r.y, r.x);
        };
        std::vector<const Cell*> cells;
        for (auto& c : scale.cells) {
            const cv::Rect& r = c.rect;
            std::vector<cv::Point2f> corners{{float(r.x), float(r.y)},
                                             {float(r.br().x - 1), float(r.y)},
                                             {float(r.br().x - 1), float(r.br().y - 1)},
                                             {float(r.x), float(r.br().y - 1)}},
                f;
            cv::perspectiveTransform(corners, f, cv::Matx33f(hw));
            if (std::all_of(f.begin(), f.end(), [&](auto& p) { return InFrame(p, frame.size()); }))
                cells.push_back(&c);
        }
        // Frame statistics of each cell at its place.
        std::vector<double> sb(cells.size()), sbb(cells.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            cv::Mat roi = w(cells[i]->inner + cv::Point(R, R));
            sb[i] = cv::sum(roi)[0];
            sbb[i] = roi.dot(roi);
        }
        // The page's blur that best matches the frame at the cells' places.
        if (blur < 0) {
            double best = -2;
            for (int b = 0; b < kBlurCount; ++b) {
                double total = 0;
                int n = 0;
                for (size_t i = 0; i < cells.size(); ++i) {
                    const Cell& c = *cells[i];
                    double a = c.inner.area();
                    double va = c.sum2[b] / a - (c.sum[b] / a) * (c.sum[b] / a),
                           vb = sbb[i] / a - (sb[i] / a) * (sb[i] / a);
                    if (va < kTextured * kTextured || vb < 1e-6) continue;
                    double cov = Dot(scale.blurredF[b], c.inner, w, c.inner + cv::Point(R, R)) / a -
                                 (c.sum[b] / a) * (sb[i] / a);
                    total += cov / std::sqrt(va * vb);
                    ++n;
                }
                if (n && total / n > best) best = total / n, blur = b;
            }
            if (blur < 0) blur = 0;
        }
        m.blur = blur;
        int agree = 0, unexplained = 0;
        // On line art the verdict is the share of ink that agrees rather than of cells: a cell
        // holding a sliver of a line says little either way (a crayon stroke beside it moves its
        // correlation), one holding much of the drawing says much. A cell's ink is its darkness
        // summed (in fully inked pixels), the page's where the page has lines, the frame's where
        // only the frame has (the same measure, so a drawing the page lacks weighs what it holds).
        const bool byInk = target.info.channel == TrackerDataSet::Channel::Lines;
        double inkAgree = 0, inkTotal = 0, inkReached = 0;
        int reached = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = *cells[i];
            double a = c.inner.area();
            double va = c.sum2[blur] / a - (c.sum[blur] / a) * (c.sum[blur] / a),
                   vb = sbb[i] / a - (sb[i] / a) * (sb[i] / a);
            if (va < kTextured * kTextured) {
                // Blank on the page but not in the frame: a picture the page does not have.
                const bool other = c.judged && vb >= kFrameTextured * kFrameTextured;
                unexplained += other;
                if (other) inkTotal += std::max(0.0, a - sb[i] / 255.0);
                continue;
            }
            m.textured += c.judged;
            // Normalised cross-correlation at each shift within the radius (small searches: direct
            // sums beat OpenCV's Fourier transforms).
            cv::Mat score(2 * radius + 1, 2 * radius + 1, CV_32F);
            const double mean = c.sum[blur] / a, spread = std::sqrt(va * a);
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const cv::Rect at = c.inner + cv::Point(R + dx, R + dy);
                    const double s1 = area(sums, at), s2 = area(squares, at);
                    const double vw = s2 - s1 * s1 / a;
                    const double cov = Dot(scale.blurredF[blur], c.inner, w, at) - mean * s1;
                    score.at<float>(dy + radius, dx + radius) =
                        vw > 1e-6 ? float(cov / (spread * std::sqrt(vw))) : 0.0f;
                }
            double peak;
            cv::Point at;
            cv::minMaxLoc(score, nullptr, &peak, nullptr, &at);
            if (!std::isfinite(peak)) continue;
            cv::Point2f offset(float(at.x - radius), float(at.y - radius));
            bool interior = at.x > 0 && at.y > 0 && at.x < score.cols - 1 && at.y < score.rows - 1;
            if (interior && peak >= kCellMatch) {
                // The correlation around its peak: a quadratic whose curvature tells a corner (curved
                // both ways) from an edge (curved across it only).
                auto v = [&](int dx, int dy) { return double(score.at<float>(at.y + dy, at.x + dx)); };
                double gx = 0.5 * (v(1, 0) - v(-1, 0)), gy = 0.5 * (v(0, 1) - v(0, -1));
                double hxx = v(1, 0) - 2 * v(0, 0) + v(-1, 0), hyy = v(0, 1) - 2 * v(0, 0) + v(0, -1);
                double hxy = 0.25 * (v(1, 1) + v(-1, -1) - v(1, -1) - v(-1, 1));
                double tr = hxx + hyy, det = hxx * hyy - hxy * hxy,
                       disc = std::sqrt(std::max(0.0, 0.25 * tr * tr - det));
                double strong = 0.5 * tr - disc, weak = 0.5 * tr + disc;  // most and least negative
                const double need = kPinCurvature / (1 + kBlurs[blur] * kBlurs[blur]);
                cv::Point2f centre(c.inner.x + 0.5f * (c.inner.width - 1),
                                   c.inner.y + 0.5f * (c.inner.height - 1));
                if (-weak >= need && det > 0) {
                    double ox = -(hyy * gx - hxy * gy) / det, oy = -(hxx * gy - hxy * gx) / det;
                    if (std::abs(ox) <= 1 && std::abs(oy) <= 1)
                        m.constraints.push_back({centre, offset + cv::Point2f(float(ox), float(oy)), {0, 0}});
                } else if (-strong >= need) {
                    // The direction of strongest curvature, and the peak along it.
                    cv::Point2f n = std::abs(hxy) > 1e-12
                                        ? cv::Point2f(float(strong - hyy), float(hxy))
                                        : (hxx < hyy ? cv::Point2f(1, 0) : cv::Point2f(0, 1));
                    n /= float(cv::norm(n));
                    double along = -(n.x * gx + n.y * gy) / strong;
                    if (std::abs(along) <= 1) m.constraints.push_back({centre, offset + n * float(along), n});
                }
            }
            // Agrees where it stands: as good there as anywhere near (an edge matches all along itself).
            float here = score.at<float>(radius, radius);
            // A blurred page's correlation changes slowly with a shift: the margin narrows with it.
            const bool agrees =
                here >= kCellMatch && peak - here <= kPeakMargin / (1 + 0.5 * kBlurs[blur] * kBlurs[blur]);
            agree += c.judged && agrees;
            if (c.judged) {
                const double ink = std::max(0.0, a - c.sum[blur] / 255.0);
                inkTotal += ink;
                inkAgree += agrees ? ink : 0.0;
                const bool found = interior && peak >= kCellMatch;
                reached += found;
                inkReached += found ? ink : 0.0;
            }
            m.ringTextured += !c.judged;
            m.ringAgree += !c.judged && agrees;
        }
        m.reached = !m.textured ? 0.0
                    : byInk     ? (inkTotal > 0 ? inkReached / inkTotal : 0.0)
                                : double(reached) / (m.textured + unexplained);
        m.share = !m.textured ? 0.0
                  : byInk     ? (inkTotal > 0 ? inkAgree / inkTotal : 0.0)
                              : double(agree) / (m.textured + unexplained);
        return m;
    };
    // Fits the correction the cells ask for (least squares over their constraints, in normalised
    // coordinates, dropping the ones that disagree with the rest); false when they cannot say.
    auto fit = [&](const Match& m, cv::Size work, cv::Matx33d& correction, double& rms) {
        const double cx = work.width / 2.0, cy = work.height / 2.0,
                     sn = std::max(work.width, work.height) / 2.0;
        std::vector<char> use(m.constraints.size(), 1);
        cv::Matx<double, 8, 1> p;
        for (int round = 0; round < 2; ++round) {
            cv::Matx<double, 8, 8> A = cv::Matx<double, 8, 8>::zeros();
            cv::Matx<double, 8, 1> b = cv::Matx<double, 8, 1>::zeros();
            int rows = 0;
            auto add = [&](const double(&j)[8], double target) {
                for (int i = 0; i < 8; ++i) {
                    b(i) += j[i] * target;
                    for (int k = 0; k < 8; ++k) A(i, k) += j[i] * j[k];
                }
                ++rows;
            };
            for (size_t i = 0; i < m.constraints.size(); ++i) {
                if (!use[i]) continue;
                const auto& c = m.constraints[i];
                double x = (c.at.x - cx) / sn, y = (c.at.y - cy) / sn, dx = c.offset.x / sn,
                       dy = c.offset.y / sn;
                double jx[8] = {x, y, 1, 0, 0, 0, -x * x, -x * y}, jy[8] = {0, 0, 0, x, y, 1, -x * y, -y * y};
                if (c.normal.x == 0 && c.normal.y == 0) {
                    add(jx, dx);
                    add(jy, dy);
                } else {
                    double jn[8];
                    for (int k = 0; k < 8; ++k) jn[k] = c.normal.x * jx[k] + c.normal.y * jy[k];
                    add(jn, c.normal.x * dx + c.normal.y * dy);
                }
            }
            if (rows < kMinConstraints) return false;
            // A little damping keeps directions the cells do not constrain (a page's perspective
            // seen through a few bunched cells) where they were.
            for (int i = 0; i < 8; ++i) A(i, i) += kDamping * (1 + A(i, i));
            if (!cv::solve(A, b, p, cv::DECOMP_CHOLESKY)) return false;
            // Residuals; the worst are dropped once.
            std::vector<double> residual(m.constraints.size(), 0);
            std::vector<double> kept;
            for (size_t i = 0; i < m.constraints.size(); ++i) {
                const auto& c = m.constraints[i];
                double x = (c.at.x - cx) / sn, y = (c.at.y - cy) / sn;
                double mx = (p(0) * x + p(1) * y + p(2) - p(6) * x * x - p(7) * x * y) * sn;
                double my = (p(3) * x + p(4) * y + p(5) - p(6) * x * y - p(7) * y * y) * sn;
                cv::Point2f e(float(mx - c.offset.x), float(my - c.offset.y));
                residual[i] = c.normal.x == 0 && c.normal.y == 0 ? cv::norm(e) : std::abs(e.dot(c.normal));
                if (use[i]) kept.push_back(residual[i]);
            }
            if (round == 1) break;
            std::nth_element(kept.begin(), kept.begin() + kept.size() / 2, kept.end());
            double limit = std::max(kFitThreshold, 3 * kept[kept.size() / 2]);
            for (size_t i = 0; i < residual.size(); ++i) use[i] = use[i] && residual[i] <= limit;
        }
        // How far the cells were from their places, among those kept.
        double sum = 0;
        int n = 0;
        for (size_t i = 0; i < m.constraints.size(); ++i) {
            if (!use[i]) continue;
            const auto& c = m.constraints[i];
            double d =
                c.normal.x == 0 && c.normal.y == 0 ? cv::norm(c.offset) : std::abs(c.offset.dot(c.normal));
            sum += d * d, ++n;
        }
        rms = n ? std::sqrt(sum / n) : 0;
        cv::Matx33d dn(1 + p(0), p(1), p(2), p(3), 1 + p(4), p(5), p(6), p(7), 1);
        cv::Matx33d N(1 / sn, 0, -cx / sn, 0, 1 / sn, -cy / sn, 0, 0, 1);
        correction = N.inv() * dn * N;
        return true;
    };

    // How far the page's corners could be off given where the cells that say where they are lie
    // (work pixels): the fit's covariance, with each cell's offset measured to about kCellNoise,
    // carried to the corners. Cells bunched in one part of the page leave the far corners loose.
    auto cornerSpread = [&](const Match& m, cv::Size work) {
        const double cx = work.width / 2.0, cy = work.height / 2.0,
                     sn = std::max(work.width, work.height) / 2.0;
        cv::Matx<double, 8, 8> A = cv::Matx<double, 8, 8>::zeros();
        double sum = 0;
        int rows = 0;
        auto add = [&](const double(&j)[8]) {
            for (int i = 0; i < 8; ++i)
                for (int k = 0; k < 8; ++k) A(i, k) += j[i] * j[k];
            ++rows;
        };
        for (const auto& c : m.constraints) {
            double x = (c.at.x - cx) / sn, y = (c.at.y - cy) / sn;
            double jx[8] = {x, y, 1, 0, 0, 0, -x * x, -x * y}, jy[8] = {0, 0, 0, x, y, 1, -x * y, -y * y};
            if (c.normal.x == 0 && c.normal.y == 0) {
                add(jx), add(jy);
                sum += c.offset.dot(c.offset);
            } else {
                double jn[8];
                for (int k = 0; k < 8; ++k) jn[k] = c.normal.x * jx[k] + c.normal.y * jy[k];
                add(jn);
                double d = c.offset.dot(c.normal);
                sum += d * d;
            }
        }
        if (rows < kMinConstraints) return 1e9;
        for (int i = 0; i < 8; ++i) A(i, i) += kDamping * (1 + A(i, i));
        cv::Matx<double, 8, 8> C;
        if (cv::invert(A, C, cv::DECOMP_CHOLESKY) == 0) return 1e9;
        const double noise = std::max(kCellNoise, std::sqrt(sum / rows)) / sn;
        double worst = 0;
        for (auto [x, y] :
             {std::pair{-cx / sn, -cy / sn}, {cx / sn, -cy / sn}, {cx / sn, cy / sn}, {-cx / sn, cy / sn}}) {
            cv::Matx<double, 8, 1> jx(x, y, 1, 0, 0, 0, -x * x, -x * y), jy(0, 0, 0, x, y, 1, -x * y, -y * y);
            double v = (jx.t() * C * jx)(0) + (jy.t() * C * jy)(0);
            worst = std::max(worst, std::sqrt(v) * noise * sn);
        }
        return worst;
    };

    auto toWork = [&](const Scale& s) {
        return WorkFromReference(s.image.size(), target.referenceWidth, target.referenceHeight);
    };
    const Scale* at = &ScaleAt(*page, t, step);
    Match first = match(*at, h * toWork(*at).inv(), 1, -1);
    // Out of focus beyond the page's strongest blur: the cells' correlation peaks spread wider than
    // the fit can place them, and the agreement suffers. Half the resolution halves the blur.
    if (first.blur == kBlurCount - 1 && step + 2 < kScaleSteps) {
        const Scale& coarser = ScaleAt(*page, t, step + 2);
        if (std::min(coarser.image.cols, coarser.image.rows) >= kMinBlurredSize) {
            step += 2;
            at = &coarser;
            first = match(coarser, h * toWork(coarser).inv(), 1, -1);
        }
    }
    const Scale& scale = *at;
    const cv::Matx33d S =
        WorkFromReference(scale.image.size(), target.referenceWidth, target.referenceHeight);
    cv::Matx33d hw = h * S.inv();
    // Line art's strokes are thin: a start a few pixels off agrees nowhere at its place although
    // the coarse search reaches every line, so there the first look counts the cells that find
    // their lines within that reach. Line art also starts at a quarter of the resolution: a
    // sparse drawing's feature matches leave its printed frame extrapolated further off.
    const bool lines = target.info.channel == TrackerDataSet::Channel::Lines;
    bool hopeful = first.share >= kHopeless;
    if (align && (hopeful || lines)) {
        // Coarse first: each halving doubles the reach for the same search.
        for (int down : {4, 2}) {
            if (down == 4 && !lines) continue;
            int coarseStep = std::min(step + down, kScaleSteps - 1);
            const Scale& coarse = ScaleAt(*page, t, coarseStep);
            if (coarseStep == step || std::min(coarse.image.cols, coarse.image.rows) < kMinCoarseSize)
                continue;
            const cv::Matx33d Sc =
                WorkFromReference(coarse.image.size(), target.referenceWidth, target.referenceHeight);
            cv::Matx33d hc = hw * S * Sc.inv();
            const Match seen = match(coarse, hc, kCoarseRadius, -1);
            hopeful = hopeful || seen.reached >= kHopeless;
            if (!hopeful) break;
            cv::Matx33d correction;
            double rms = 0;
            if (fit(seen, coarse.image.size(), correction, rms)) {
                hw = hc * correction * Sc * S.inv();
                result.aligned = true;
            }
        }
    }
    if (align && hopeful) {
        // Then at the work resolution, searching less widely as the page settles, until a pass
        // barely moves it (converged) or the passes run out.
        for (int pass = 0; pass < kPasses; ++pass) {
            const int radius = pass == 0 ? kFirstRadius : kRadius;
            cv::Matx33d correction;
            double rms = 0;
            if (!fit(match(scale, hw, radius, -1), scale.image.size(), correction, rms)) {
                result.converged = false;
                break;
            }
            hw = hw * correction;
            result.aligned = true;
            const cv::Size work = scale.image.size();
            std::vector<cv::Point2f> box{{0, 0},
                                         {float(work.width), 0},
                                         {float(work.width), float(work.height)},
                                         {0, float(work.height)}},
                moved;
            cv::perspectiveTransform(box, moved, cv::Matx33f(correction));
            double shift = 0;
            for (int i = 0; i < 4; ++i) shift = std::max(shift, double(cv::norm(moved[i] - box[i])));
            // Two quiet passes in a row: one could be a pass that found too little to move.
            if (pass > 0 && shift < kSettled && result.converged) break;
            result.converged = shift < kSettled;
        }
    }
    // The verdict at the final pose: the cells' agreement, and whether they sit where the pose puts
    // them (each cell's best shift, across its edge or in both directions at a corner, is small).
    Match last = align && result.aligned ? match(scale, hw, kRadius, -1) : first;
    if (result.converged) {
        // Cells that say where they are must spread over the page, or its far corners are only
        // extrapolated from them.
        std::vector<cv::Point2f> at, hull;
        for (auto& c : last.constraints) at.push_back(c.at);
        if (at.size() >= 3) cv::convexHull(at, hull);
        double spread = hull.size() >= 3 ? cv::contourArea(hull) / scale.image.size().area() : 0.0;
        result.converged = last.constraints.size() >= size_t(kMinSitting) && spread >= kMinSpread;
    }
    result.homography = hw * S;
    if (result.converged) {
        const cv::Size work = scale.image.size();
        std::vector<cv::Point2f> box{
            {0, 0}, {float(work.width), 0}, {float(work.width), float(work.height)}, {0, float(work.height)}},
            seen;
        cv::perspectiveTransform(box, seen, cv::Matx33f(hw));
        result.cornerSpread =
            cornerSpread(last, work) * std::sqrt(std::abs(cv::contourArea(seen)) / work.area());
    }
    result.agreement = last.share;
    result.ringCells = last.ringTextured;
    result.ringAgreement = last.ringTextured ? double(last.ringAgree) / last.ringTextured : 1.0;
    result.cells = last.textured;
    result.blur = last.blur;
    return result;
}

}  // namespace arbook
