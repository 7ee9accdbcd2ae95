/*
 * Finds the phone's screen density and turns pixel sizes into inches for the stereo rig.
 * DownloadDeviceInfo asks the cloud by device model and falls back to a packaged table when the
 * preference is still empty. Both sources store their result under one preference, which GetDPI
 * reads before the display metrics. Zero means "unknown" throughout, so only positive densities
 * are stored.
 */
#include "family/DeviceInfoManager.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "family/DatabaseManager.h"
#include "family/Int32Text.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Screen.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/PackagedFiles.h"
#include "vr/JoogleCardboardRig.h"

namespace arbook {

namespace {

// The stereo rig sizes its eyes by the screen's size in inches.
const bool kRigHooked = (JoogleCardboardRig::screenInches =
                             [] {
                                 // Evaluated whenever the rig asks, so a density stored after
                                 // start-up is taken into account.
                                 return Vec2(DeviceInfoManager::GetScreenPhysicalWidth(),
                                             DeviceInfoManager::GetScreenPhysicalHeight());
                             },
                         true);

void StoreDensity(int32_t dpi) {
    Prefs::SetInt(DeviceInfoManager::kDpiKey, dpi);
    // Saved at once, so the value does not depend on a later save.
    Prefs::Save();
}

}  // namespace

float DeviceInfoManager::GetDPI() {
    if (int stored = Prefs::GetInt(kDpiKey, 0); stored != 0) return static_cast<float>(stored);
    if (!DeviceInfo::displayMetricsAvailable()) {
        Log::Warning("The display metrics cannot be read; the screen density is unknown");
        return 0.0f;
    }
    // One figure for both axes: 400 and 410 give 405.
    return (DeviceInfo::xdpi() + DeviceInfo::ydpi()) * 0.5f;
}

float DeviceInfoManager::GetScreenPhysicalWidth() {
    float dpi = GetDPI();
    // Guards the division: an unknown density yields 0 inches, not infinity. At 400 dpi, 1080
    // pixels are 2.7 inches.
    return dpi > 0 ? static_cast<float>(Screen::width()) / dpi : 0.0f;
}

float DeviceInfoManager::GetScreenPhysicalHeight() {
    float dpi = GetDPI();
    return dpi > 0 ? static_cast<float>(Screen::height()) / dpi : 0.0f;
}

Routine DeviceInfoManager::DownloadDeviceInfo() {
    const std::string model = DeviceInfo::deviceModel();
    Log::Info("Querying info for device: " + model);
    // Shared with the callback, which may run after this coroutine has been destroyed and still
    // needs a valid flag to write to.
    auto finished = std::make_shared<bool>(false);
    // Without a database the flag is set right away, so the wait below ends and the packaged table
    // gets its turn.
    if (!DatabaseManager::db) {
        Log::Error("Error: there is no cloud database");
        *finished = true;
    } else {
        DatabaseManager::db->Collection("Devices")
            .Document(model)
            .GetSnapshotAsync()
            .ContinueWithOnMainThread([finished, model](const Future<DocumentSnapshot>& task) {
                *finished = true;
                // The flag is already set at this point, so each early return here still releases
                // the waiting coroutine. Storing the density later in the callback is in time,
                // because the callback and the routine share the main thread.
                if (!task.isCompleted()) {
                    Log::Error("Error: " +
                               (task.isFailed() ? task.error() : std::string("the request was cancelled")));
                    return;
                }
                const MapFieldValue& fields = task.result().fields();
                Log::Info("Downloaded info for device: " + model);
                auto dpi = fields.find("dpi");
                // A record without the field is no error; the fallback check decides what happens
                // next.
                if (dpi == fields.end()) return;
                auto value = ConvertToInt32(dpi->second);
                // Zero must be refused as well, since a stored 0 reads as "nothing stored".
                if (!value || *value <= 0) {
                    Log::Error("Devices/" + model + ": \"dpi\" is not a density: " + dpi->second.ToString());
                    return;
                }
                StoreDensity(*value);
                Log::Info("Downloaded DPI: " + std::to_string(*value));
            });
    }
    co_await NextFrame{};
    // A plain pointer into the frame-owned flag: g++ 12 destroys non-trivial captures of a
    // temporary awaited predicate twice.
    const bool* done = finished.get();
    co_await Until{[done] { return *done; }};
    // Tests the preference, not the outcome of the query: a density kept from an earlier run
    // survives a failed request and takes precedence over the packaged table.
    if (Prefs::GetInt(kDpiKey, 0) == 0) co_await LoadFallbackDeviceInfo();
}

Routine DeviceInfoManager::LoadFallbackDeviceInfo() {
    const std::string model = DeviceInfo::deviceModel();
    Log::Info("Loading fallback info for: " + model);
    auto text = PackagedFiles::ReadAll("/devices.json");
    if (!text) {
        Log::Warning("There is no packaged /devices.json");
        co_return;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    auto table = nlohmann::json::parse(*text, nullptr, false);
    if (table.is_discarded() || !table.is_object()) {
        Log::Error("/devices.json: not a JSON object");
        co_return;
    }
    auto entry = table.find(model);
    // A model missing from the table is an ordinary case and is not logged.
    if (entry == table.end()) co_return;
    std::optional<int32_t> dpi;
    // The packaged table must give the density as text: "420" is parsed, while a bare number 420
    // leaves dpi empty and ends in the error below.
    if (entry->is_object())
        if (auto field = entry->find("dpi"); field != entry->end() && field->is_string())
            dpi = ParseInt32Text(field->get<std::string>());
    if (!dpi || *dpi <= 0) {
        Log::Error("/devices.json: \"" + model + "\": \"dpi\" is not a density");
        co_return;
    }
    Log::Info("Loaded DPI: " + std::to_string(*dpi));
    StoreDensity(*dpi);
    Log::Info("Loaded fallback device info");
}

}  // namespace arbook
