#pragma once
// The phone's runtime permissions. On this host nobody is asked: answers come from a script (tests,
// `--permissions` of the play command) and default to granted, as on a desktop.

#include <map>
#include <string>
#include <vector>

namespace arbook {

enum class PermissionAnswer { Denied, Granted, ShouldAsk };

const char* PermissionAnswerName(PermissionAnswer a);
bool ParsePermissionAnswer(const std::string& text, PermissionAnswer& out);

class Permissions {
public:
    static constexpr const char* ExternalStorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* Camera = "android.permission.CAMERA";

    // Asks for each permission in order and blocks until every answer is in: one answer each.
    static std::vector<PermissionAnswer> RequestPermissions(const std::vector<std::string>& names);
    // Asks without waiting; the answer only changes what HasPermission reports.
    static void RequestPermission(const std::string& name);
    static bool HasPermission(const std::string& name);
    // Opens the app's page in the system settings (`page` names it, "package:..."); a desktop has
    // none, so nothing opens, but the scripted user may grant there.
    static void OpenAppSettings(const std::string& page = {});
    static int settingsOpenedCount() { return settingsOpened_; }
    static int requestCount(const std::string& name);

    // Scripting the user. Successive requests of `name` take the answers in turn; the last one
    // repeats. A granted answer makes the permission granted until the script revokes it.
    static void Script(const std::string& name, std::vector<PermissionAnswer> answers);
    static void SetGranted(const std::string& name, bool granted);
    // Permissions the user turns on when the settings page opens.
    static void GrantInSettings(std::vector<std::string> names) { grantInSettings_ = std::move(names); }
    static void Reset();

    // "camera=deny+grant,storage=grant": per permission (camera, storage, or a full name) the
    // answers its requests get in turn (deny, grant, ask; the last repeats). Returns an error
    // text, empty when applied.
    static std::string ApplyScript(const std::string& script);
    // The full name for "camera" and "storage"; other names as given.
    static std::string FullName(const std::string& shortName);

private:
    static PermissionAnswer Answer(const std::string& name);
    struct Entry {
        std::vector<PermissionAnswer> answers;
        size_t next = 0;
        bool granted = true;
        int requests = 0;
    };
    static Entry& Get(const std::string& name);
    static inline std::map<std::string, Entry> entries_;
    static inline std::vector<std::string> grantInSettings_;
    static inline int settingsOpened_ = 0;
};

}  // namespace arbook
