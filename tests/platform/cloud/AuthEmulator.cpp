/*
 * Runs the Firebase Auth emulator as a child process for tests and manages its users over HTTP on
 * the loopback address. Shared starts it on first use and hands out the same instance afterwards;
 * Launch spawns the script and waits until the emulator is ready; the destructor stops the process
 * group and deletes its work directory. The user and config methods all go through Admin, which
 * throws when a request fails. The socket helpers at the end supply port numbers, and a port that
 * refuses connections.
 */
#include "AuthEmulator.h"

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

extern char** environ;

namespace arbook::testing {

namespace {

// Covers a first-time npm install of firebase-tools as well as the emulator's start.
constexpr double kStartTimeoutSeconds = 420;


// A file that can't be opened reads as empty, which suits the polling in Launch: the log may not
// have any content yet.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Keeps the last 2000 bytes, as a process that fails usually says why at the end of its output.
std::string Tail(const std::string& path) {
    std::string all = ReadAll(path);
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// Remembers the outcome of the launch for the whole program, failure included. As a static it is
// destroyed at normal program exit, which stops the emulator.
struct Holder {
    std::unique_ptr<AuthEmulator> emulator;
    std::string reason;
    bool tried = false;
};

Holder& Instance() {
    static Holder h;
    return h;
}

}  // namespace

// Only the first call launches; later calls return the same pointer or the same reason. Null means
// there is no emulator, and a reason starting with "FAILED:" tells a broken start from missing
// tools. The holder keeps ownership, so callers must not delete the result. If each of the four
// tries timed out, the first call would take 4 x 420 s, or 28 minutes.
AuthEmulator* AuthEmulator::Shared(std::string& skipReason) {
    Holder& h = Instance();
    if (!h.tried) {
        h.tried = true;
        // Further tries with new ports cover a port another test program took meanwhile.
        for (int attempt = 0; attempt < 4 && !h.emulator; ++attempt) {
            std::unique_ptr<AuthEmulator> e(new AuthEmulator());
            // Unless it is moved into the holder, the instance is destroyed at the end of this
            // pass, which stops its process before the next try.
            Outcome outcome = e->Launch(h.reason);
            if (outcome == Outcome::Ready) h.emulator = std::move(e);
            if (outcome == Outcome::Unavailable) break;
        }
        // An earlier failed try may have left its reason behind.
        if (h.emulator) h.reason.clear();
    }
    skipReason = h.reason;
    return h.emulator.get();
}

AuthEmulator::Outcome AuthEmulator::Launch(std::string& reason) {
    port_ = FreePort();
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/arbook-auth-emulator-XXXXXX";
    work_ = ::mkdtemp(tmpl);
    std::string script = std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/cloud/auth_emulator.sh";
    std::string port = std::to_string(port_), hub = std::to_string(FreePort()), logging = std::to_string(FreePort());
    std::string log = work_ + "/emulator.log";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: stdout is opened onto the log first, then stderr is made a copy of it, so
    // both end up in one file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);  // its own group, so stopping reaches node's children too
    std::string bash = "/bin/bash";
    // The script reads these by position. posix_spawn wants non-const pointers, hence data() on
    // named strings that live until the call returns.
    char* argv[] = {bash.data(), script.data(), port.data(), hub.data(), logging.data(), work_.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, bash.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        reason = "FAILED: could not run " + script;
        return Outcome::Failed;
    }
    // Stored before the waiting starts, so that the destructor stops the process if this attempt
    // is given up.
    pid_ = pid;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartTimeoutSeconds);
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(1, 0);
    probe.set_read_timeout(2, 0);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // The child has been reaped and its id may be reused, so the destructor must not
            // signal it.
            pid_ = 0;
            // Exit status 3 is the script's way of saying that the tools are missing. Trying again
            // would not help, so Shared stops there; other exits count as failures and are
            // retried.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
                reason = "firebase-tools is not installed and npm could not install it; Auth emulator tests skipped";
                return Outcome::Unavailable;
            }
            reason = "FAILED: the Auth emulator exited: " + Tail(log);
            return Outcome::Failed;
        }
        // The port answering is not enough: when two test programs picked the same port, the
        // other program's emulator answers while ours fails to bind and exits. Only once ours
        // says it is ready has it bound the port.
        if (ReadAll(log).find("All emulators ready") != std::string::npos) {
            if (auto res = probe.Get("/emulator/v1/projects/demo-arbook/config"); res && res->status == 200)
                return Outcome::Ready;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    reason = "FAILED: the Auth emulator did not answer within the start timeout: " + Tail(log);
    return Outcome::Failed;  // the destructor stops it
}

// Signals go to the negative id, meaning the whole process group. The group gets up to 10 seconds
// after SIGTERM, polled every 50 ms, and then SIGKILL even if the leader has already exited, since
// its children may still be running. The directory goes last because the log in it is in use until
// then.
AuthEmulator::~AuthEmulator() {
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, &status, WNOHANG);
    }
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!work_.empty()) std::filesystem::remove_all(work_, ec);
}

// Any method other than POST or PATCH is sent as DELETE, without the body. Throws when there is no
// answer or the status is 300 or above; otherwise returns the response body.
std::string AuthEmulator::Admin(const std::string& method, const std::string& path, const std::string& body) {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(10, 0);
    // The emulator accepts the fixed token "owner" as an administrator, so no real credentials are
    // needed.
    httplib::Headers headers = {{"Authorization", "Bearer owner"}};
    httplib::Result res = method == "POST"     ? c.Post(path.c_str(), headers, body, "application/json")
                          : method == "PATCH"  ? c.Patch(path.c_str(), headers, body, "application/json")
                                               : c.Delete(path.c_str(), headers);
    if (!res || res->status >= 300)
        throw std::runtime_error("Auth emulator " + method + " " + path + " failed: " + (res ? res->body : "no answer"));
    return res->body;
}

std::string AuthEmulator::CreateUser(const std::string& email, const std::string& password) {
    auto body = Admin("POST", std::string("/identitytoolkit.googleapis.com/v1/projects/") + kProject + "/accounts",
                      nlohmann::json{{"email", email}, {"password", password}}.dump());
    // at() throws if the answer has no localId, so a caller never gets an empty id by mistake.
    return nlohmann::json::parse(body).at("localId").get<std::string>();
}

void AuthEmulator::SetDisabled(const std::string& userId, bool disabled) {
    Admin("POST", std::string("/identitytoolkit.googleapis.com/v1/projects/") + kProject + "/accounts:update",
          nlohmann::json{{"localId", userId}, {"disableUser", disabled}}.dump());
}

void AuthEmulator::SetEmailEnumerationProtection(bool on) {
    Admin("PATCH", std::string("/emulator/v1/projects/") + kProject + "/config",
          nlohmann::json{{"emailPrivacyConfig", {{"enableImprovedEmailPrivacy", on}}}}.dump());
}

void AuthEmulator::DeleteAllUsers() {
    Admin("DELETE", std::string("/emulator/v1/projects/") + kProject + "/accounts", "");
}

// Binds to port 0 on loopback, which makes the system pick a free port, then asks for the number
// it chose. The socket never listens, so connections are refused while the object keeps the port
// occupied.
RefusingPort::RefusingPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
}

// The number is free when returned but not reserved; another process can take it before it is
// used, which is one reason Shared tries again.
int FreePort() {
    return RefusingPort().port();  // released again when the holder goes
}

}  // namespace arbook::testing
