/*
 * Turns a page's homography into an engine pose and back. One way, nine page points go through the
 * homography into planar PnP, and the result changes axes; the other way, the axes are changed
 * back and the page plane is projected through the camera matrix. Both ways must agree on where a
 * reference pixel lies on the page.
 */
#include "platform/tracker/opencv/PlanarPose.h"

#include <opencv2/calib3d.hpp>

namespace arbook {

namespace {
// OpenCV object axes in page terms: x = X, y = -Z, z = -Y (an involution: M = M^-1).
const cv::Matx33d kObjectFromPage(1, 0, 0, 0, 0, -1, 0, -1, 0);
// Camera: the engine's y is OpenCV's -y.
const cv::Matx33d kFlipY(1, 0, 0, 0, -1, 0, 0, 0, 1);
}  // namespace

cv::Point3f PageGeometry::ObjectPoint(float u, float v) const {
    // Pixel centres sit at whole numbers, so at a reference width of 800 the page's edges are u =
    // -0.5 and 799.5, giving -width/2 and +width/2.
    return {((u + 0.5f) / referenceWidth - 0.5f) * width, ((v + 0.5f) / referenceHeight - 0.5f) * height, 0.0f};
}

Mat4 PlanarPose::ToEngine(const cv::Matx33d& r, const cv::Vec3d& t) {
    // Each of the two constant matrices mirrors (determinant -1), so together they leave a proper
    // rotation.
    cv::Matx33d re = kFlipY * r * kObjectFromPage;
    cv::Vec3d te = kFlipY * t;
    Mat4 pose(1.0f);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) pose[c][row] = float(re(row, c));
    pose[3] = Vec4(float(te[0]), float(te[1]), float(te[2]), 1.0f);
    return pose;
}

void PlanarPose::FromEngine(const Mat4& pose, cv::Matx33d& r, cv::Vec3d& t) {
    cv::Matx33d re;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) re(row, c) = pose[c][row];
    // Both matrices are their own inverse, so the same product undoes ToEngine.
    r = kFlipY * re * kObjectFromPage;
    t = kFlipY * cv::Vec3d(pose[3][0], pose[3][1], pose[3][2]);
}

cv::Matx33d PlanarPose::HomographyOf(const Mat4& pose, const PageGeometry& page, const CameraIntrinsics& k) {
    cv::Matx33d r;
    cv::Vec3d t;
    FromEngine(pose, r, t);
    // Object point (x, y, 0) from reference pixel (u, v): x = sx (u + 0.5) - w/2, y likewise.
    double sx = page.width / page.referenceWidth, sy = page.height / page.referenceHeight;
    cv::Matx33d objectFromPixel(sx, 0, 0.5 * sx - 0.5 * page.width, 0, sy, 0.5 * sy - 0.5 * page.height, 0, 0, 1);
    // With z = 0 the rotation's third column drops out, and the translation takes its place.
    cv::Matx33d rt(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    return k.CameraMatrix() * rt * objectFromPixel;
}

bool PlanarPose::FromHomography(const cv::Matx33d& h, const PageGeometry& page, const CameraIntrinsics& k, Mat4& pose) {
    std::vector<cv::Point3f> object;
    std::vector<cv::Point2f> ref;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            float u = -0.5f + i * 0.5f * page.referenceWidth, v = -0.5f + j * 0.5f * page.referenceHeight;
            ref.emplace_back(u, v);
            object.push_back(page.ObjectPoint(u, v));
        }
    std::vector<cv::Point2f> image;
    cv::perspectiveTransform(ref, image, cv::Matx33f(h));
    cv::Vec3d rvec, tvec;
    if (!cv::solvePnP(object, image, k.CameraMatrix(), k.DistortionCoefficients(), rvec, tvec, false, cv::SOLVEPNP_IPPE))
        return false;
    // The negated test makes NaN fail too; on failure `pose` is left unwritten.
    if (!(tvec[2] > 0) || !std::isfinite(tvec[2])) return false;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    pose = ToEngine(r, tvec);
    return true;
}

}  // namespace arbook
