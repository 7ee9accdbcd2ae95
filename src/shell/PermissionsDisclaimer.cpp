/*
 * Holds its caller until storage and camera access are both granted. Each pass of
 * DemandPermissions asks for them, and a refusal shows the popup and waits, frame by frame, until
 * it is hidden. The buttons run the actions stored by DisplayErrorPopup: the first quits the app,
 * the second hides the popup and so starts another pass. The shouldOpenSettings flag carries that
 * second choice into the next pass.
 */
#include "shell/PermissionsDisclaimer.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/device/AndroidActivity.h"
#include "platform/device/Permissions.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PermissionsDisclaimer, [](auto& t) {
    t.Field("testDisclaimer", &PermissionsDisclaimer::testDisclaimer);
    t.Field("errorPopup", &PermissionsDisclaimer::errorPopup);
    t.Field("errorTitle", &PermissionsDisclaimer::errorTitle);
    t.Field("errorMessage", &PermissionsDisclaimer::errorMessage);
    t.Field("errorBtn1", &PermissionsDisclaimer::errorBtn1);
    t.Field("errorBtn2", &PermissionsDisclaimer::errorBtn2);
    t.Field("errorBtn1Text", &PermissionsDisclaimer::errorBtn1Text);
    t.Field("errorBtn2Text", &PermissionsDisclaimer::errorBtn2Text);
    t.Method("ErrorBtn1Clicked", &PermissionsDisclaimer::ErrorBtn1Clicked);
    t.Method("ErrorBtn2Clicked", &PermissionsDisclaimer::ErrorBtn2Clicked);
    t.Method("ProceedToSettings", &PermissionsDisclaimer::ProceedToSettings);
});

Routine PermissionsDisclaimer::DemandPermissions() {
    // The routine can be suspended while the component is destroyed, so this Ref is tested after
    // each wait before members are used again.
    Ref<PermissionsDisclaimer> self(this);
    for (;;) {
        Log::Info(std::string("FOCUS UH?") + (Application::isFocused() ? "True" : "False"));
        const auto answers =
            Permissions::RequestPermissions({Permissions::ExternalStorageWrite, Permissions::Camera});
        if (std::all_of(answers.begin(), answers.end(),
                        [](PermissionAnswer a) { return a == PermissionAnswer::Granted; }))
            co_return;
        if (!self) co_return;
        // Still false on the first refusal, which therefore shows only the popup. After "I
        // Understand" the next pass asks again first, and opens the settings page only if access
        // is still refused.
        if (shouldOpenSettings) OpenAppSettings();
        DisplayErrorPopup(
            kTitle, kMessage, [] { Application::Quit(); },
            [self] {
                if (self) self->ProceedToSettings();
            },
            "No", "I Understand");
        // At least one frame between passes: a scene without a popup would otherwise ask again and
        // again within the frame and never let the app draw or quit.
        do {
            co_await NextFrame{};
            if (!self) co_return;
        } while (PopupShown());
    }
}

void PermissionsDisclaimer::OpenAppSettings() {
    AndroidActivity& activity = AndroidActivity::currentActivity();
    // The package name goes into a "package:" URI, which tells Android whose details page to show.
    const std::string packageName = activity.getPackageName();
    AndroidIntent intent(AndroidIntent::ActionApplicationDetailsSettings,
                         AndroidActivity::UriFromParts("package", packageName, ""));
    intent.addCategory(AndroidIntent::CategoryDefault);
    // Opens the settings page in a task of its own instead of on top of the app's.
    intent.setFlags(AndroidIntent::FlagActivityNewTask);
    activity.startActivity(intent);
}

void PermissionsDisclaimer::DisplayErrorPopup(const std::string& title, const std::string& message,
                                              std::function<void()> btn1Act, std::function<void()> btn2Act,
                                              const std::string& btn1Title, const std::string& btn2Title) {
    if (errorBtn1) errorBtn1->SetActive(static_cast<bool>(btn1Act));
    if (errorBtn2) errorBtn2->SetActive(static_cast<bool>(btn2Act));
    btn1Action = std::move(btn1Act);
    btn2Action = std::move(btn2Act);
    if (errorBtn1Text) errorBtn1Text->set_text(btn1Title);
    if (errorBtn2Text) errorBtn2Text->set_text(btn2Title);
    if (errorTitle) errorTitle->set_text(title);
    if (errorMessage) errorMessage->set_text(message);
    if (errorPopup) errorPopup->SetActive(true);
    Log::Info("Permission popup shown: " + title);
}

void PermissionsDisclaimer::ErrorBtn1Clicked() {
    // Calls a copy, so the running function stays alive even if the action replaces btn1Action.
    if (auto action = btn1Action) action();
}

void PermissionsDisclaimer::ErrorBtn2Clicked() {
    if (auto action = btn2Action) action();
}

void PermissionsDisclaimer::ProceedToSettings() {
    // Hiding the popup is what ends the wait in DemandPermissions; the flag is then read in the
    // following pass.
    if (errorPopup) errorPopup->SetActive(false);
    shouldOpenSettings = true;
}

}  // namespace arbook
