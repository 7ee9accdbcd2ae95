#pragma once
// The running application: its data folders, quit, focus and pause, and opening URLs.

#include <string>
#include <vector>

namespace arbook {

class Application {
public:
    // Folder for files the app writes (preferences, copied tracker data, tokens).
    static const std::string& persistentDataPath() { return persistent_; }
    static void set_persistentDataPath(std::string path);
    // Folder of files packaged with the app (the book's packaged/ folder).
    static const std::string& streamingAssetsPath() { return packaged_; }
    static void set_streamingAssetsPath(std::string path) { packaged_ = std::move(path); }

    static void Quit();
    static bool quitRequested() { return quitRequested_; }
    static bool isFocused() { return focused_; }
    static bool isPaused() { return paused_; }
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& openedUrls() { return openedUrls_; }

    static int targetFrameRate() { return targetFrameRate_; }
    static void set_targetFrameRate(int fps) { targetFrameRate_ = fps; }

    static void Reset();

    // Engine only.
    static void SetFocusState(bool f) { focused_ = f; }
    static void SetPauseState(bool p) { paused_ = p; }

private:
    static inline std::string persistent_;
    static inline std::string packaged_;
    static inline bool quitRequested_ = false;
    static inline bool focused_ = true;
    static inline bool paused_ = false;
    static inline int targetFrameRate_ = -1;
    static inline std::vector<std::string> openedUrls_;
};

}  // namespace arbook
