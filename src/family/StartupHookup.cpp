// The start-up screen opens the cloud connection and fetches the display density through these.
#include "family/DatabaseManager.h"
#include "family/DeviceInfoManager.h"
#include "shell/StartupHooks.h"

namespace arbook {
namespace {

const bool kHooked = (
    StartupHooks::initializeDatabase = [] { DatabaseManager::Initialize(); },
    StartupHooks::downloadDeviceInfo = [] { return DeviceInfoManager::DownloadDeviceInfo(); }, true);

}  // namespace
}  // namespace arbook
