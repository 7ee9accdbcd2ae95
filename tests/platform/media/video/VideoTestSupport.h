#pragma once
// The video tests' bench: an engine recording its offline mix, players on scene objects, and
// the reading of the frame number each fixture picture shows (make_fixtures.sh draws it as one
// black or white block a bit, lowest bit on the left).

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/media/AudioService.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/media/video/VideoService.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoTexture.h"

namespace arbook::test {

constexpr int kRate = 48000;

inline std::string VideoFixture(const std::string& name) {
    return std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/media/video/fixtures/" + name;
}

// numbered.mp4: 90 frames of 160x96 at 30 fps, blocks 20 pixels wide.
struct NumberedClip {
    static constexpr int kFrames = 90;
    static constexpr double kRate = 30.0;
    static constexpr int kBlock = 20;
    static constexpr int kBits = 8;
};
// clicks.mp4: 600 frames of 80x16 at 10 fps, blocks 8 pixels wide, a click at every second.
struct ClicksClip {
    static constexpr int kFrames = 600;
    static constexpr double kRate = 10.0;
    static constexpr int kBlock = 8;
    static constexpr int kBits = 10;
};

// The number a numbered picture shows; -1 when a block is neither black nor white.
inline int ReadNumber(const Texture* texture, int block, int bits) {
    auto* t = dynamic_cast<const Texture2D*>(texture);
    auto* v = dynamic_cast<const VideoTexture*>(texture);
    if ((!t && !v) || texture->width() < block * bits) return -1;
    int n = 0;
    for (int b = 0; b < bits; ++b) {
        const int x = b * block + block / 2, y = texture->height() / 2;
        const Color32 c = t ? t->GetPixels32()[static_cast<size_t>(y) * t->width() + x] : v->GetPixel32(x, y);
        if (c.r > 180 && c.g > 180 && c.b > 180)
            n |= 1 << b;
        else if (c.r > 60 || c.g > 60 || c.b > 60)
            return -1;
    }
    return n;
}

class VideoBench {
public:
    explicit VideoBench(double dt = 1.0 / 60.0) : dt(dt) {
        Log::SetStderr(false);
        engine.CreateScene("Video");
        audio().UseOfflineOutput(kRate).set_recording(true);
    }
    ~VideoBench() { Log::SetStderr(true); }

    AudioService& audio() { return engine.Service<AudioService>(); }

    // A player on a new object, showing `file` of the fixtures (or any path) by URL, not
    // playing until asked.
    VideoPlayer* MakePlayer(const std::string& file, const std::string& name = "Screen") {
        SceneObject* o = SceneObject::Create(name);
        auto* p = o->AddComponent<VideoPlayer>();
        p->playOnAwake = false;
        p->renderMode = VideoRenderMode::APIOnly;
        p->set_url(file.find('/') == std::string::npos ? VideoFixture(file) : file);
        return p;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step(dt);
    }
    template <class F>
    int StepUntil(F done, int limit = 2000) {
        int n = 0;
        while (!done() && n < limit) {
            Step();
            ++n;
        }
        return n;
    }

    double dt;
    LogCapture log;
    Engine engine;
};

// What ffprobe says of a file's first video stream: nb_frames, nb_read_frames, width, height.
inline std::map<std::string, long> FfprobeCounts(const std::string& path) {
    std::map<std::string, long> out;
    const std::string cmd =
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=nb_frames,nb_read_frames,width,height -of default=noprint_wrappers=1 '" +
        path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        const auto eq = s.find('=');
        if (eq == std::string::npos) continue;
        try {
            out[s.substr(0, eq)] = std::stol(s.substr(eq + 1));
        } catch (...) {
        }
    }
    pclose(p);
    return out;
}

}  // namespace arbook::test
