#pragma once
// What the field-trip drivers share to show the way out and take it: the scene's floating back
// button, the fade, the return to mono and the load of the book's scene. Each call works without
// the part it reaches for (no fade: at once; no helper: a plain load), so a scene missing one still
// leads back to the book.

#include <functional>
#include <string>

namespace arbook {

class Component;

class FieldTripExit {
public:
    static constexpr float kAudioFadeOut = 0.5f;

    // The back button shown with `action` as its gaze click; a warning naming `owner` when the
    // scene has no anchor to show.
    static void ShowBackButton(const Component& owner, std::function<void()> action);
    // HideVRBackButton on the scene's anchor.
    static void HideBackButton();
    // The anchor's own object deactivated, so the button cannot be clicked during the fade.
    static void DeactivateAnchor();
    // Fades out, then runs `then`; at once without a ScreenFade.
    static void FadeOutThen(std::function<void()> then);
    // StereoVRHelper.BackToMono, then a load of `scene`; a plain load without a helper.
    static void BackToMonoThenLoad(const std::string& scene);
    static void Load(const std::string& scene);
    // The audio event library's stop-all, if the scene has the library.
    static void StopAllAudioIfPresent(float fadeOut);
    // ScreenFade's fadeTime + timeBeforeFadeIn: how long the entry fade takes; 0 without one.
    static float EntryFadeSeconds();
    // RecordProgressAssist.TriggerSave: the step the page named counts as done.
    static void RecordCompletion();
    // "<Type> on '<object>'", for messages.
    static std::string Describe(const Component& c);
};

}  // namespace arbook
