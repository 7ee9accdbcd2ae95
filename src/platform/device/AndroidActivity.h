#pragma once
// The few Android platform objects the app reaches through the engine's bridge: the current
// activity (its package name, starting an intent), intents and package URIs. On this host the
// activity records what it was asked to start; the app's settings page is the device's settings
// service, which on a desktop opens nothing and says so.

#include <string>
#include <vector>

namespace arbook {

struct AndroidIntent {
    static constexpr const char* ActionApplicationDetailsSettings =
        "android.settings.APPLICATION_DETAILS_SETTINGS";
    static constexpr const char* CategoryDefault = "android.intent.category.DEFAULT";
    static constexpr int FlagActivityNewTask = 268435456;

    std::string action;
    std::string data;  // a URI
    std::vector<std::string> categories;
    int flags = 0;

    AndroidIntent(std::string a, std::string uri) : action(std::move(a)), data(std::move(uri)) {}
    void addCategory(const std::string& c) { categories.push_back(c); }
    void setFlags(int f) { flags = f; }
};

class AndroidActivity {
public:
    // The engine's player activity (its static "currentActivity").
    static AndroidActivity& currentActivity();
    // android.net.Uri.fromParts: "scheme:ssp" with "#fragment" when there is one.
    static std::string UriFromParts(const std::string& scheme, const std::string& ssp,
                                    const std::string& fragment);

    const std::string& getPackageName() const { return packageName_; }
    void set_packageName(std::string p) { packageName_ = std::move(p); }
    void startActivity(const AndroidIntent& intent);
    const std::vector<AndroidIntent>& started() const { return started_; }
    void Reset() {
        started_.clear();
        packageName_ = kDefaultPackage;
    }

private:
    static constexpr const char* kDefaultPackage = "org.arbook.app";
    std::string packageName_ = kDefaultPackage;
    std::vector<AndroidIntent> started_;
};

}  // namespace arbook
