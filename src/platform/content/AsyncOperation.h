#pragma once
// Progress of a scene load or unload that finishes in step 1 of a later frame.

#include <functional>
#include <string>
#include <vector>

namespace arbook {

class Scene;

class AsyncOperation {
public:
    // 0 when queued, 0.9 when read and waiting for activation, 1 when done.
    float progress() const { return progress_; }
    bool isDone() const { return isDone_; }
    // While false, a loaded scene waits at 0.9 without becoming live.
    bool allowSceneActivation() const { return allowSceneActivation_; }
    void set_allowSceneActivation(bool v) { allowSceneActivation_ = v; }
    // A load that failed is done, with the content error.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Runs when the operation is done (at once if it already is).
    void AddCompletedListener(std::function<void(AsyncOperation&)> fn);

    // The scene manager's side.
    void SetProgress(float p) { progress_ = p; }
    void Complete(std::string error = {});

private:
    float progress_ = 0.0f;
    bool isDone_ = false;
    bool allowSceneActivation_ = true;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace arbook
