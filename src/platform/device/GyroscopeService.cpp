/*
 * Turns the scripted head path and accumulated mouse drag into one gyroscope attitude per frame.
 * The constructor hooks Refresh into the input phase, and the destructor must unhook it because
 * the hook captures this.
 */
#include "platform/device/GyroscopeService.h"

#include <algorithm>

#include "platform/core/Input.h"
#include "platform/core/Time.h"

namespace arbook {

GyroscopeService::GyroscopeService(Engine& engine) : engine_(engine) {
    hook_ = engine.AddPhaseHook(FramePhase::Input, [this] { Refresh(); });
}

GyroscopeService::~GyroscopeService() { engine_.RemovePhaseHook(hook_); }

void GyroscopeService::Refresh() {
    // Taken ahead of the enabled check, so a drag returned while the gyroscope is off does not
    // turn the head.
    const Vec2 drag = Input::TakeMouseDrag();
    if (!Input::gyro().enabled) return;
    mouse_.yaw += drag.x * kDegreesPerPixel;
    // Screen pixels count upwards: dragging down looks down.
    mouse_.pitch = std::clamp(mouse_.pitch + drag.y * kDegreesPerPixel, -85.0f, 85.0f);
    if (!reporting_ && drag == Vec2(0) && mouse_.yaw == 0 && mouse_.pitch == 0) return;
    HeadPose p = path_.Sample(Time::timeAsDouble());
    p.yaw += mouse_.yaw;
    // Path and mouse can add up past vertical: 80 plus 30 is held at 90.
    p.pitch = std::clamp(p.pitch + mouse_.pitch, -90.0f, 90.0f);
    pose_ = p;
    Input::SetGyroAttitude(p.ToAttitude());
}

}  // namespace arbook
