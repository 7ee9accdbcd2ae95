/*
 * Keeps a copy of every intent the app starts, then acts on one kind: an application-details
 * intent hands its URI to Permissions::OpenAppSettings, which may grant scripted permissions.
 * Others end in a warning.
 */
#include "platform/device/AndroidActivity.h"

#include "platform/core/Log.h"
#include "platform/device/Permissions.h"

namespace arbook {

AndroidActivity& AndroidActivity::currentActivity() {
    static AndroidActivity activity;
    return activity;
}

std::string AndroidActivity::UriFromParts(const std::string& scheme, const std::string& ssp,
                                          const std::string& fragment) {
    // Nothing is escaped: ("package", "org.arbook.app", "") gives "package:org.arbook.app".
    return scheme + ":" + ssp + (fragment.empty() ? "" : "#" + fragment);
}

void AndroidActivity::startActivity(const AndroidIntent& intent) {
    started_.push_back(intent);
    if (intent.action == AndroidIntent::ActionApplicationDetailsSettings) {
        Permissions::OpenAppSettings(intent.data);
        return;
    }
    Log::Warning("This host starts no activity for " + intent.action + " (" + intent.data + ")");
}

}  // namespace arbook
