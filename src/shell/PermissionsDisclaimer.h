#pragma once
// The permission gate: asks for storage and camera until both are granted, and while either is
// refused shows a popup whose buttons quit the app or send the user to the app's settings page.

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"
#include "platform/ui/Text.h"

namespace arbook {

class PermissionsDisclaimer : public Component {
public:
    static constexpr const char* kTitle = "Missing Permission(s)";
    static constexpr const char* kMessage =
        "This app requires file and camera access to function. Please allow the requested permisisons to "
        "proceed.";

    bool testDisclaimer = false;
    bool shouldOpenSettings = false;
    bool isFocused = true;
    Ref<SceneObject> errorPopup;
    Ref<Text> errorTitle;
    Ref<Text> errorMessage;
    Ref<SceneObject> errorBtn1;
    Ref<SceneObject> errorBtn2;
    Ref<Text> errorBtn1Text;
    Ref<Text> errorBtn2Text;
    std::function<void()> btn1Action;
    std::function<void()> btn2Action;

    // Ends only once every permission asked for is granted.
    Routine DemandPermissions();
    // Button i is shown only when it has an action.
    void DisplayErrorPopup(const std::string& title, const std::string& message,
                           std::function<void()> btn1Act, std::function<void()> btn2Act,
                           const std::string& btn1Title, const std::string& btn2Title);
    void ErrorBtn1Clicked();
    void ErrorBtn2Clicked();
    void ProceedToSettings();

    void OnApplicationFocus(bool focus) override { isFocused = focus; }

private:
    void OpenAppSettings();
    bool PopupShown() const { return errorPopup && errorPopup->activeSelf(); }
};

}  // namespace arbook
