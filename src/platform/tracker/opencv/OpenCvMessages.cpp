#include "platform/tracker/opencv/OpenCvMessages.h"

#include <opencv2/core/utils/logger.hpp>

namespace arbook {

void OpenCvMessages::Silence() { cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT); }

namespace {
// Before anything of the module runs: loading the module is enough.
const bool silenced = (OpenCvMessages::Silence(), true);
}  // namespace

}  // namespace arbook
