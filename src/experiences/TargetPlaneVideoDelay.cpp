/*
 * Shuffles the listed video players, pairs those active at start with the renderer of their own
 * object, and cycles through the pairs in one endless coroutine. Awake builds the pair list and
 * makes the planes transparent before it starts the routine, which ends at once on an empty list.
 * Each turn waits, prepares a video, plays it and fades its plane in, while tween callbacks carry
 * out the hold, the fade-out and the stop on their own. OnDestroy ends the routine and gives up
 * the render targets and materials.
 */
#include "experiences/TargetPlaneVideoDelay.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TargetPlaneVideoDelay, [](auto& t) {
    t.Field("videoPlayers", &TargetPlaneVideoDelay::videoPlayers);
    t.Field("delay", &TargetPlaneVideoDelay::delay);
    t.Field("visibleTime", &TargetPlaneVideoDelay::visibleTime);
});

namespace {
constexpr float kFadeSeconds = 0.25f;
}  // namespace

// A null renderer or material is a no-op, so tween callbacks can pass whatever their Ref still
// yields after the plane is destroyed.
void TargetPlaneVideoDelay::SetPlaneAlpha(Renderer* renderer, float alpha) {
    if (!renderer) return;
    if (Material* m = renderer->material()) m->SetColor("_BaseColor", Color(1, 1, 1, alpha));
}

void TargetPlaneVideoDelay::Awake() {
    const int n = static_cast<int>(videoPlayers.size());
    // Partial shuffle in place: slot i swaps with a slot from i onwards, so slots already drawn
    // stay put. The order is drawn once and repeats on each pass of the routine.
    for (int i = 0; i < n; ++i) std::swap(videoPlayers[i], videoPlayers[Random::Range(i, n)]);
    for (auto& player : videoPlayers) {
        VideoPlayer* p = player.get();
        // Activity is tested just this once: a player whose object is activated later does not
        // join the cycle.
        if (!p || !p->sceneObject()->activeInHierarchy()) continue;
        // A player listed twice gets a single entry, compared by pointer, so it has one turn per
        // pass.
        const bool known = std::any_of(_videoPlayerRenderers.begin(), _videoPlayerRenderers.end(),
                                       [p](const auto& entry) { return entry.first.get() == p; });
        if (known) continue;
        Renderer* renderer = p->GetComponent<Renderer>();
        _videoPlayerRenderers.emplace_back(player, Ref<Renderer>(renderer));
        // Hides the plane until its first fade-in; the fades then write white with a varying
        // alpha.
        if (renderer) renderer->material()->SetColor("_BaseColor", Color(0, 0, 0, 0));
    }
    _videoSpawnRoutine = StartRoutine(this, SpawnVideos());
}

Routine TargetPlaneVideoDelay::SpawnVideos() {
    // With no plane to show there is nothing to wait for: the sequence ends at once.
    if (_videoPlayerRenderers.empty()) co_return;
    for (;;) {
        for (size_t i = 0; i < _videoPlayerRenderers.size(); ++i) {
            // The wait comes before the null check, so passes over destroyed players still go
            // through it.
            co_await Seconds{delay};
            // The player is fetched from its Ref again after each suspension, because it may be
            // destroyed while the routine waits.
            VideoPlayer* player = _videoPlayerRenderers[i].first.get();
            if (!player) continue;
            Log::Info("Preparing video: " + player->sceneObject()->name());
            player->Prepare();
            // A plane whose video cannot be prepared (its error is reported) is passed over.
            co_await Until{[this, i] {
                VideoPlayer* p = _videoPlayerRenderers[i].first.get();
                // Three ways out of the wait: the player is gone, it is ready, or it has no
                // decoder and would never become ready. The check after the wait lets just the
                // ready one through.
                return !p || p->isPrepared() || !p->hasDecoder();
            }};
            player = _videoPlayerRenderers[i].first.get();
            if (!player || !player->isPrepared()) continue;
            Log::Info("Video prepared!");
            player->Play();
            Renderer* renderer = _videoPlayerRenderers[i].second.get();
            Ref<Renderer> plane(renderer);
            Ref<VideoPlayer> shown(player);
            // Copied because the completion callback runs later and must not reach back into this
            // component, which may be gone by then. The two Refs are captured by value for the
            // same reason.
            const float hold = visibleTime;
            const int fadeIn =
                Tweens::Value(renderer ? renderer->sceneObject() : nullptr, 0.0f, 1.0f, kFadeSeconds)
                    .OnUpdate([plane](float v) { SetPlaneAlpha(plane.get(), v); })
                    .OnComplete([plane, shown, hold] {
                        // Started from the fade-in's completion, so the fades of one turn cannot
                        // overlap. With visibleTime 3 the plane stays at full alpha for 3 s, fades
                        // for 0.25 s, and only then is its player stopped.
                        Tweens::Value(plane ? plane->sceneObject() : nullptr, 1.0f, 0.0f, kFadeSeconds)
                            .SetDelay(hold)
                            .OnUpdate([plane](float v) { SetPlaneAlpha(plane.get(), v); })
                            .OnComplete([shown] {
                                if (VideoPlayer* p = shown.get()) p->Stop();
                            });
                    })
                    .id();
            // Waits for the fade-in alone, not for the hold. With delay 0.25 the next player's
            // preparation begins about 0.25 s after this plane is fully visible, while this one
            // still has most of its 3 s left.
            co_await While{[fadeIn] { return Tweens::IsTweening(fadeIn); }};
            co_await EndOfFrame{};
        }
    }
}

void TargetPlaneVideoDelay::OnDestroy() {
    // Stopped first, so the sequence cannot start another player while the resources below are
    // given up.
    StopRoutine(this, _videoSpawnRoutine);
    for (auto& [player, renderer] : _videoPlayerRenderers) {
        VideoPlayer* p = player.get();
        if (!p) continue;
        if (RenderTexture* target = p->targetTexture.get()) target->Release();
        if (Renderer* r = p->targetMaterialRenderer.get())
            if (Material* m = r->material()) Destroy(m);
    }
}

}  // namespace arbook
