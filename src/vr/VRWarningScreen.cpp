/*
 * Plays the headset warning as a timed sequence of picture pairs and reports its end through a
 * flag. StartCountdown resets the flag and starts the routine, which steps through the frames with
 * ShowFrame; VRTransition polls the flag to know when to go on.
 */
#include "vr/VRWarningScreen.h"

#include <string>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRWarningScreen, [](auto& t) {
    t.Field("LeftImages", &VRWarningScreen::LeftImages);
    t.Field("RightImages", &VRWarningScreen::RightImages);
    t.Method("StartCountdown", &VRWarningScreen::StartCountdown);
});

void VRWarningScreen::StartCountdown() {
    // Reset before the routine starts, so a caller that begins to wait right after this call does
    // not see the end of an earlier run.
    finished = false;
    StartRoutine(this, LoadVRScene());
}

void VRWarningScreen::ShowFrame(int frame, bool on) {
    for (auto* images : {&LeftImages, &RightImages})
        if (frame < int(images->size()))
            if (SceneObject* picture = (*images)[size_t(frame)].get()) picture->SetActive(on);
}

Routine VRWarningScreen::LoadVRScene() {
    Log::Info("Loading Screen!");
    // One pass lasts 0.5 + 2.5 + 0.5 + 2.5 = 6 seconds. Step 5, for example, gives 5 % 4 = 1 and
    // shows the second frame again.
    for (int step = 0; step < kSteps; ++step) {
        switch (step % kFrames) {
            case 0:
                // The last frame is not hidden by its own step, so step 4 has to remove what step
                // 3 left on. After step 7 no such step follows.
                ShowFrame(3, false);
                ShowFrame(0, true);
                co_await Seconds{0.5f};
                ShowFrame(0, false);
                break;
            case 1:
                ShowFrame(1, true);
                co_await Seconds{2.5f};
                ShowFrame(1, false);
                break;
            case 2:
                ShowFrame(2, true);
                co_await Seconds{0.5f};
                ShowFrame(2, false);
                break;
            default:
                ShowFrame(3, true);
                co_await Seconds{2.5f};
                break;
        }
        Log::Info(std::to_string(step + 1));
    }
    finished = true;
}

}  // namespace arbook
