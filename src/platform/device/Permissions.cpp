#include "platform/device/Permissions.h"

#include "platform/core/Log.h"

namespace arbook {

const char* PermissionAnswerName(PermissionAnswer a) {
    switch (a) {
        case PermissionAnswer::Denied: return "denied";
        case PermissionAnswer::Granted: return "granted";
        case PermissionAnswer::ShouldAsk: return "should-ask";
    }
    return "denied";
}

bool ParsePermissionAnswer(const std::string& text, PermissionAnswer& out) {
    for (auto a : {PermissionAnswer::Denied, PermissionAnswer::Granted, PermissionAnswer::ShouldAsk})
        if (text == PermissionAnswerName(a)) {
            out = a;
            return true;
        }
    return false;
}

Permissions::Entry& Permissions::Get(const std::string& name) { return entries_[name]; }

PermissionAnswer Permissions::Answer(const std::string& name) {
    Entry& e = Get(name);
    ++e.requests;
    if (e.answers.empty()) return e.granted ? PermissionAnswer::Granted : PermissionAnswer::Denied;
    PermissionAnswer a = e.answers[std::min(e.next, e.answers.size() - 1)];
    if (e.next < e.answers.size()) ++e.next;
    e.granted = a == PermissionAnswer::Granted;
    return a;
}

std::vector<PermissionAnswer> Permissions::RequestPermissions(const std::vector<std::string>& names) {
    std::vector<PermissionAnswer> out;
    out.reserve(names.size());
    for (auto& n : names) out.push_back(Answer(n));
    return out;
}

void Permissions::RequestPermission(const std::string& name) { Answer(name); }

bool Permissions::HasPermission(const std::string& name) {
    auto it = entries_.find(name);
    return it == entries_.end() ? true : it->second.granted;
}

int Permissions::requestCount(const std::string& name) {
    auto it = entries_.find(name);
    return it == entries_.end() ? 0 : it->second.requests;
}

void Permissions::OpenAppSettings() {
    ++settingsOpened_;
    Log::Info("Opening the app's settings page");
    for (auto& n : grantInSettings_) {
        Entry& e = Get(n);
        e.granted = true;
        e.answers = {PermissionAnswer::Granted};
        e.next = 0;
    }
}

void Permissions::Script(const std::string& name, std::vector<PermissionAnswer> answers) {
    Entry& e = Get(name);
    e.answers = std::move(answers);
    e.next = 0;
    if (!e.answers.empty()) e.granted = false;
}

void Permissions::SetGranted(const std::string& name, bool granted) { Get(name).granted = granted; }

void Permissions::Reset() {
    entries_.clear();
    grantInSettings_.clear();
    settingsOpened_ = 0;
}

}  // namespace arbook
