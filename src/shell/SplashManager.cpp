/*
 * Runs the start sequence as routines. Splash waits for the permission gate, sets up the database,
 * clears the overlay and waits for the device information if a hook is set. It then starts
 * FadeToOpaque and MoveOn, which run side by side on their own timers.
 */
#include "shell/SplashManager.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/device/Permissions.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/tween/Tweens.h"
#include "shell/SceneLoader.h"
#include "shell/StartupHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SplashManager, [](auto& t) {
    t.Field("disclaimer", &SplashManager::disclaimer);
    t.Field("fade", &SplashManager::fade);
    t.Field("scene", &SplashManager::scene);
    t.Field("errorText", &SplashManager::errorText);
});

void SplashManager::Start() { StartRoutine(this, Splash()); }

void SplashManager::TweenFade(float to, float seconds) {
    Graphic* g = fade.get();
    if (!g) return;
    Ref<Graphic> target(g);
    // Starts from the overlay's current opacity, so there is no jump whatever it was before.
    Tweens::Value(g->sceneObject(), g->color().w, to, seconds).OnUpdate([target](float a) {
        if (!target) return;
        Color c = target->color();
        c.w = a;
        target->set_color(c);
    });
}

Routine SplashManager::Splash() {
    if (PermissionsDisclaimer* d = disclaimer.get()) co_await d->DemandPermissions();
    StartupHooks::InitializeDatabase();
    TweenFade(0.0f, 0.5f);
    if (StartupHooks::downloadDeviceInfo) co_await StartupHooks::downloadDeviceInfo();
    // Both timers start together: the overlay darkens from 2 to 3 seconds and MoveOn acts at 4,
    // about a second after it is opaque.
    StartRoutine(this, FadeToOpaque());
    StartRoutine(this, MoveOn());
}

Routine SplashManager::FadeToOpaque() {
    co_await Seconds{2.0f};
    TweenFade(1.0f, 1.0f);
}

Routine SplashManager::MoveOn() {
    co_await Seconds{4.0f};
    Permissions::RequestPermission(Permissions::Camera);
    // Missing storage access ends the routine here, with the error shown and no scene loaded.
    if (!Permissions::HasPermission(Permissions::ExternalStorageWrite)) {
        if (errorText) errorText->SetActive(true);
        co_return;
    }
    if (SceneLoader::CheckInBuildList(scene)) SceneManager::LoadScene(scene, LoadSceneMode::Single);
}

}  // namespace arbook
