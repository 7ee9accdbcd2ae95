#pragma once
// Touches and the gyroscope, as the input script or the device set them before each frame.

#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0};       // pixels, origin bottom-left
    Vec2 deltaPosition{0};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

struct Gyroscope {
    bool enabled = false;
    Quaternion attitude{1, 0, 0, 0};  // device attitude (right-handed device frame as the phone gives it)
    Vec3 rotationRate{0};
};

class Input {
public:
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const Touch& GetTouch(int index) { return touches_.at(index); }
    static const std::vector<Touch>& touches() { return touches_; }
    static Gyroscope& gyro() { return gyro_; }
    static bool gyroSupported() { return gyroSupported_; }

    // Feeding input (the input script, the device layer, tests).
    static void SetTouches(std::vector<Touch> touches) { touches_ = std::move(touches); }
    static void SetGyroAttitude(const Quaternion& q) { gyro_.attitude = q; }
    static void set_gyroSupported(bool v) { gyroSupported_ = v; }
    // Mouse movement with the left button held, in pixels (y up), gathered by a window between
    // frames; the gyroscope of a desktop run turns the head by it.
    static void AddMouseDrag(Vec2 pixels) { mouseDrag_ += pixels; }
    static Vec2 TakeMouseDrag() { return std::exchange(mouseDrag_, Vec2(0)); }
    // The same drag with Ctrl held is a two-finger pinch (PinchDrag makes the fingers): the
    // pixels it spreads by (right or up), and whether the button and the key are still down.
    // A window's mouse: where it is (pixels of the drawn screen, origin bottom-left), whether its
    // left button is held, and the wheel notches turned since the last take (y up).
    static Vec2 mousePosition() { return mousePosition_; }
    static void set_mousePosition(Vec2 p) { mousePosition_ = p; }
    static bool mouseHeld() { return mouseHeld_; }
    static void set_mouseHeld(bool held) { mouseHeld_ = held; }
    static void AddMouseScroll(Vec2 notches) { mouseScroll_ += notches; }
    static Vec2 mouseScrollDelta() { return mouseScroll_; }
    static Vec2 TakeMouseScroll() { return std::exchange(mouseScroll_, Vec2(0)); }
    static void AddPinchDrag(float pixels) { pinchDrag_ += pixels; }
    static float TakePinchDrag() { return std::exchange(pinchDrag_, 0.0f); }
    static bool pinchHeld() { return pinchHeld_; }
    static void set_pinchHeld(bool held) { pinchHeld_ = held; }
    static void Reset() {
        touches_.clear();
        gyro_ = Gyroscope{};
        gyroSupported_ = true;
        mouseDrag_ = Vec2(0);
        mousePosition_ = mouseScroll_ = Vec2(0);
        mouseHeld_ = false;
        pinchDrag_ = 0;
        pinchHeld_ = false;
    }

private:
    static inline std::vector<Touch> touches_;
    static inline Gyroscope gyro_;
    static inline bool gyroSupported_ = true;
    static inline Vec2 mouseDrag_{0};
    static inline Vec2 mousePosition_{0};
    static inline Vec2 mouseScroll_{0};
    static inline bool mouseHeld_ = false;
    static inline float pinchDrag_ = 0;
    static inline bool pinchHeld_ = false;
};

}  // namespace arbook
