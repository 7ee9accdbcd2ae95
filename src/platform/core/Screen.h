/*
 * Holds screen size, density, sleep timeout and vertical sync count as static values shared by the
 * whole process. The setters only store what they are given, with no range check and no call to
 * the display.
 */
#pragma once
// Screen metrics and power settings.

namespace arbook {

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static float dpi() { return dpi_; }
    static void SetResolution(int w, int h) { width_ = w; height_ = h; }
    static void set_dpi(float d) { dpi_ = d; }
    static int sleepTimeout() { return sleepTimeout_; }
    static void set_sleepTimeout(int v) { sleepTimeout_ = v; }
    // Vertical sync count (0 = off), as the quality settings hold it.
    static int vSyncCount() { return vSyncCount_; }
    static void set_vSyncCount(int v) { vSyncCount_ = v; }
    // Repeats the initial values of the fields below, so a changed default must be edited in both
    // places.
    static void Reset() {
        width_ = 1280;
        height_ = 720;
        dpi_ = 320.0f;
        sleepTimeout_ = SleepTimeout::SystemSetting;
        vSyncCount_ = 1;
    }

private:
    static inline int width_ = 1280;
    static inline int height_ = 720;
    static inline float dpi_ = 320.0f;
    static inline int sleepTimeout_ = SleepTimeout::SystemSetting;
    static inline int vSyncCount_ = 1;
};

}  // namespace arbook
