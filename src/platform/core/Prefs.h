#pragma once
// The preference store: int, float and string values by key, persisted as prefs.json under the
// persistent data folder. Save replaces the file atomically, so a crash mid-save keeps the old one.

#include <string>

namespace arbook {

class Prefs {
public:
    static void SetInt(const std::string& key, int value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetString(const std::string& key, const std::string& value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store; returns false (and logs an error) when the file cannot be written.
    static bool Save();
    // Forgets what is in memory and reads the file again (a restart of the app).
    static void Reload();
    static std::string FilePath();
};

}  // namespace arbook
