/*
 * Plays the part of a user answering permission requests, from static per-name entries. Script and
 * ApplyScript queue answers, requests consume them through Answer, and the latest answer sets the
 * flag HasPermission reads. OpenAppSettings can override a script by granting the names listed
 * beforehand in grantInSettings_. Reset clears all of this state.
 */
#include "platform/device/Permissions.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace arbook {

const char* PermissionAnswerName(PermissionAnswer a) {
    switch (a) {
        case PermissionAnswer::Denied:
            return "denied";
        case PermissionAnswer::Granted:
            return "granted";
        case PermissionAnswer::ShouldAsk:
            return "should-ask";
    }
    return "denied";
}

// Compares against the names PermissionAnswerName produces, so the two stay in step; out is
// untouched when nothing matches.
bool ParsePermissionAnswer(const std::string& text, PermissionAnswer& out) {
    for (auto a : {PermissionAnswer::Denied, PermissionAnswer::Granted, PermissionAnswer::ShouldAsk})
        if (text == PermissionAnswerName(a)) {
            out = a;
            return true;
        }
    return false;
}

Permissions::Entry& Permissions::Get(const std::string& name) { return entries_[name]; }

// With no script the current flag is the answer. Otherwise next walks the queue and stops at its
// size: for denied, granted the requests read index 0, 1, then 1 again, since min(2, 1) is 1.
PermissionAnswer Permissions::Answer(const std::string& name) {
    Entry& e = Get(name);
    ++e.requests;
    if (e.answers.empty()) return e.granted ? PermissionAnswer::Granted : PermissionAnswer::Denied;
    PermissionAnswer a = e.answers[std::min(e.next, e.answers.size() - 1)];
    if (e.next < e.answers.size()) ++e.next;
    // ShouldAsk counts as not granted, and a later denial takes back an earlier grant.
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

// Looks up with find so that a query creates no entry. An unknown name counts as granted, matching
// Entry's default.
bool Permissions::HasPermission(const std::string& name) {
    auto it = entries_.find(name);
    return it == entries_.end() ? true : it->second.granted;
}

int Permissions::requestCount(const std::string& name) {
    auto it = entries_.find(name);
    return it == entries_.end() ? 0 : it->second.requests;
}

void Permissions::OpenAppSettings(const std::string& page) {
    ++settingsOpened_;
    Log::Info("Opening the app's settings page" + (page.empty() ? std::string() : " (" + page + ")") +
              ": this desktop has no settings page, so nothing opens");
    for (auto& n : grantInSettings_) {
        Entry& e = Get(n);
        e.granted = true;
        // The remaining script is replaced as well as the flag; otherwise the next request could
        // replay a denial and undo the grant.
        e.answers = {PermissionAnswer::Granted};
        e.next = 0;
    }
}

void Permissions::Script(const std::string& name, std::vector<PermissionAnswer> answers) {
    Entry& e = Get(name);
    e.answers = std::move(answers);
    e.next = 0;
    // A scripted permission starts out refused, even if its first answer is a grant, until a
    // request consumes that answer. An empty script leaves the flag alone.
    if (!e.answers.empty()) e.granted = false;
}

// Changes only the flag, so if answers are scripted the next request overwrites it.
void Permissions::SetGranted(const std::string& name, bool granted) { Get(name).granted = granted; }

std::string Permissions::FullName(const std::string& shortName) {
    if (shortName == "camera") return Camera;
    if (shortName == "storage") return ExternalStorageWrite;
    return shortName;
}

// Parses the whole text before applying any of it, so an error in a later item leaves every
// permission unchanged.
std::string Permissions::ApplyScript(const std::string& script) {
    std::vector<std::pair<std::string, std::vector<PermissionAnswer>>> parsed;
    size_t at = 0;
    // The bound is inclusive so that an empty script or a trailing comma produces an empty item,
    // which is then rejected.
    while (at <= script.size()) {
        const size_t comma = std::min(script.find(',', at), script.size());
        const std::string item = script.substr(at, comma - at);
        at = comma + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == item.size())
            return "expected NAME=ANSWER[+ANSWER...] such as camera=deny+grant, got '" + item + "'";
        std::vector<PermissionAnswer> answers;
        // For "camera=deny+grant" eq is 6: the words are cut at 7 to 11 and 12 to 17, then a
        // becomes 18 and the loop ends. A trailing plus gives an empty word, reported as unknown.
        for (size_t a = eq + 1; a <= item.size();) {
            const size_t plus = std::min(item.find('+', a), item.size());
            const std::string word = item.substr(a, plus - a);
            a = plus + 1;
            PermissionAnswer answer;
            if (word == "deny")
                answer = PermissionAnswer::Denied;
            else if (word == "grant")
                answer = PermissionAnswer::Granted;
            else if (word == "ask")
                answer = PermissionAnswer::ShouldAsk;
            else if (!ParsePermissionAnswer(word, answer))
                return "unknown answer '" + word + "' for " + item.substr(0, eq) + " (deny, grant, ask)";
            answers.push_back(answer);
        }
        parsed.emplace_back(FullName(item.substr(0, eq)), std::move(answers));
    }
    // If a name appears twice, its later item replaces the earlier answers.
    for (auto& [name, answers] : parsed) Script(name, std::move(answers));
    return {};
}

void Permissions::Reset() {
    entries_.clear();
    grantInSettings_.clear();
    settingsOpened_ = 0;
}

}  // namespace arbook
