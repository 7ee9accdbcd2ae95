/*
 * Builds pinhole intrinsics from a field of view or an OpenCV calibration file, adapts them to
 * another image size or zoom, and hands them out as OpenCV matrices or a GL projection. The
 * conversions put pixel centres at integer coordinates, so the image centre is at (width - 1) / 2,
 * not width / 2.
 */
#include "platform/tracker/CameraIntrinsics.h"

#include <cmath>
#include <stdexcept>

#include <opencv2/core/persistence.hpp>

namespace arbook {

CameraIntrinsics CameraIntrinsics::FromFieldOfView(int width, int height, double verticalFovDegrees) {
    CameraIntrinsics k;
    k.width = width;
    k.height = height;
    // Half the image height subtends half the angle: 480 rows at 48 degrees give 240 / tan(24
    // degrees), about 539 pixels.
    double f = 0.5 * height / std::tan(0.5 * verticalFovDegrees * M_PI / 180.0);
    k.fx = k.fy = f;
    k.cx = 0.5 * (width - 1);
    k.cy = 0.5 * (height - 1);
    return k;
}

CameraIntrinsics CameraIntrinsics::Load(const std::string& path) {
    // Always throws; the return type only lets callers write `return fail(...)`.
    auto fail = [&](const std::string& field, const std::string& why) -> CameraIntrinsics {
        throw std::runtime_error(path + ": " + field + ": " + why);
    };
    cv::FileStorage fs;
    try {
        if (!fs.open(path, cv::FileStorage::READ)) return fail("file", "cannot be read as an OpenCV calibration file");
    } catch (const cv::Exception& e) {
        return fail("file", std::string("malformed (") + e.err + ")");
    }
    CameraIntrinsics k;
    cv::Mat m;
    cv::FileNode node = fs["camera_matrix"];
    if (node.empty()) return fail("camera_matrix", "missing");
    try {
        node >> m;
    } catch (const cv::Exception&) {
        return fail("camera_matrix", "not a matrix");
    }
    if (m.rows != 3 || m.cols != 3) return fail("camera_matrix", "expected a 3x3 matrix");
    // at<double> needs CV_64F elements, and the file may hold another type.
    m.convertTo(m, CV_64F);
    k.fx = m.at<double>(0, 0);
    k.fy = m.at<double>(1, 1);
    k.cx = m.at<double>(0, 2);
    k.cy = m.at<double>(1, 2);
    // Written as a negated test so that NaN fails too.
    if (!(k.fx > 0 && k.fy > 0)) return fail("camera_matrix", "focal lengths must be positive");
    for (const char* field : {"image_width", "image_height"}) {
        cv::FileNode n = fs[field];
        if (n.empty() || !n.isInt() || static_cast<int>(n) <= 0) return fail(field, "missing or not a positive integer");
    }
    k.width = static_cast<int>(fs["image_width"]);
    k.height = static_cast<int>(fs["image_height"]);
    cv::FileNode d = fs["distortion_coefficients"];
    if (!d.empty()) {
        cv::Mat dm;
        try {
            d >> dm;
        } catch (const cv::Exception&) {
            return fail("distortion_coefficients", "not a matrix");
        }
        // An empty matrix has a total of 0 and is refused here; only an absent field means no
        // distortion.
        if (dm.total() != 4 && dm.total() != 5 && dm.total() != 8 && dm.total() != 12 && dm.total() != 14)
            return fail("distortion_coefficients", "expected 4, 5, 8, 12 or 14 values");
        dm.convertTo(dm, CV_64F);
        k.distortion.assign(dm.begin<double>(), dm.end<double>());
    }
    return k;
}

cv::Matx33d CameraIntrinsics::CameraMatrix() const { return {fx, 0, cx, 0, fy, cy, 0, 0, 1}; }

cv::Mat CameraIntrinsics::DistortionCoefficients() const {
    if (distortion.empty()) return cv::Mat();
    // Copies the values, so the result stays valid after this object is gone, and makes them one
    // row.
    return cv::Mat(distortion, true).reshape(1, 1);
}

double CameraIntrinsics::VerticalFieldOfView() const { return 2.0 * std::atan(0.5 * height / fy) * 180.0 / M_PI; }

CameraIntrinsics CameraIntrinsics::Resized(int newWidth, int newHeight) const {
    CameraIntrinsics k = *this;
    double sx = double(newWidth) / width, sy = double(newHeight) / height;
    k.width = newWidth;
    k.height = newHeight;
    k.fx *= sx;
    k.fy *= sy;
    // The half-pixel shift measures from the image edge: halving a 640-wide image takes cx from
    // 319.5 to 320 * 0.5 - 0.5 = 159.5, again the centre.
    k.cx = (cx + 0.5) * sx - 0.5;
    k.cy = (cy + 0.5) * sy - 0.5;
    return k;
}

CameraIntrinsics CameraIntrinsics::Zoomed(double factor) const {
    CameraIntrinsics k = *this;
    double mx = 0.5 * (width - 1), my = 0.5 * (height - 1);
    k.fx *= factor;
    k.fy *= factor;
    // Scales the offset from the image centre: at width 640 and factor 2, cx 329.5 becomes 10 * 2
    // + 319.5 = 339.5.
    k.cx = (cx - mx) * factor + mx;
    k.cy = (cy - my) * factor + my;
    return k;
}

Mat4 CameraIntrinsics::ProjectionMatrix(float n, float f) const {
    // Pixel (u, v), v down, maps to NDC x = 2(u+0.5)/w - 1 and y = 1 - 2(v+0.5)/h; with
    // u = fx X/Z + cx and v = cy - fy Y/Z (engine y up) this is linear in (X, Y, Z)/Z.
    Mat4 p(0.0f);
    p[0][0] = float(2.0 * fx / width);
    p[1][1] = float(2.0 * fy / height);
    p[2][0] = float(2.0 * (cx + 0.5) / width - 1.0);
    p[2][1] = float(1.0 - 2.0 * (cy + 0.5) / height);
    p[2][2] = (f + n) / (f - n);
    // Clip w is Z itself because the camera looks along +z; depth then runs from -1 at n to 1 at
    // f.
    p[2][3] = 1.0f;
    p[3][2] = -2.0f * f * n / (f - n);
    return p;
}

}  // namespace arbook
