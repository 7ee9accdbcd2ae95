#pragma once
// How the start-up screen reaches the family module, which builds after the shell: the cloud
// connection and the device's display density. The family module points these at
// DatabaseManager::Initialize and DeviceInfoManager::DownloadDeviceInfo when it loads; unset,
// start-up goes on without them.

#include <functional>

#include "platform/routines/Routine.h"

namespace arbook {

class StartupHooks {
public:
    static inline std::function<void()> initializeDatabase;
    static inline std::function<Routine()> downloadDeviceInfo;

    static void InitializeDatabase() {
        if (initializeDatabase) initializeDatabase();
    }
};

}  // namespace arbook
