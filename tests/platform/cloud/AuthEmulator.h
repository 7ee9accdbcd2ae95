#pragma once
// The Firebase Auth emulator, started once per test program on free loopback ports and stopped
// when the program ends. Admin calls use "Authorization: Bearer owner", as the emulator allows.

#include <string>

namespace arbook::testing {

// A loopback port nothing listens on right now (the kernel's pick, released again).
int FreePort();

// A loopback port held bound but never listened on for the holder's lifetime, so a connection
// to it is refused and no other program can take it meanwhile.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

class AuthEmulator {
public:
    static constexpr const char* kProject = "demo-arbook";

    // The running emulator, or null with the reason (npm unavailable) in `skipReason`. A start
    // that fails for another reason also returns null, with the reason prefixed by "FAILED: ".
    static AuthEmulator* Shared(std::string& skipReason);

    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    std::string CreateUser(const std::string& email, const std::string& password);  // the user id
    void SetDisabled(const std::string& userId, bool disabled);
    void SetEmailEnumerationProtection(bool on);
    void DeleteAllUsers();

    ~AuthEmulator();

private:
    AuthEmulator() = default;
    enum class Outcome { Ready, Unavailable, Failed };
    Outcome Launch(std::string& reason);
    std::string Admin(const std::string& method, const std::string& path, const std::string& body);

    int port_ = 0;
    int pid_ = 0;
    std::string work_;
};

}  // namespace arbook::testing
