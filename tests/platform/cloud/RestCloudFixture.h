#pragma once
// The REST backend for a test: the shared Auth emulator, emptied, and a fresh loopback Firestore,
// with the run's cloud settings pointing at both.

#include <memory>
#include <string>

#include "platform/cloud/AuthEmulator.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/FirestoreFake.h"
#include "support/ScratchDir.h"

namespace arbook::testing {

struct RestCloudFixture {
    ScratchDir dir;
    AuthEmulator* emulator = nullptr;
    std::unique_ptr<FirestoreFake> firestore;

    // Empty when ready; otherwise why there is no emulator (the caller skips or fails with it).
    std::string Start(const AppOptions& options = {}) {
        std::string reason;
        emulator = AuthEmulator::Shared(reason);
        if (!emulator) return reason;
        emulator->DeleteAllUsers();
        emulator->SetEmailEnumerationProtection(false);
        firestore = std::make_unique<FirestoreFake>();
        CloudSettings s;
        s.SetBackend("rest");
        s.options = options;
        s.authEmulatorHost = emulator->host();
        s.firestoreEmulatorHost = firestore->host();
        s.sessionFolder = dir / "device";
        s.requestTimeoutSeconds = 10;
        s.retryBaseDelaySeconds = 0.01;
        CloudSettings::set_current(s);
        return {};
    }
};

}  // namespace arbook::testing
