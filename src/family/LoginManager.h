#pragma once
// The main menu's sign-in and child-selection screen.

#include <string>

#include "platform/cloud/DocumentReference.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace arbook {

class LoginManager : public Component {
public:
    Ref<InputField> emailIF;
    Ref<InputField> pwordIF;
    Ref<Text> errorMessage;
    Ref<SceneObject> loginBtn;
    Ref<SceneObject> childSelectBtn;
    Ref<SceneObject> loginDialog;
    Ref<SceneObject> loginPanel;
    Ref<SceneObject> childPanel;
    Ref<Transform> childListHolder;
    Ref<SceneObject> selectedChild;
    std::string appName;
    static inline Ref<LoginManager> instance;
    Ref<SceneObject> loginBlocker;
    Ref<SceneObject> loadingBlocker;
    bool switchingChild = false;

    // This app's key in the cloud records: the live screen's appName, else the last live one's,
    // so that records written after the main menu has closed still carry it.
    static const std::string& AppName();

    void Awake() override;
    void Start() override;

    void LoginParent();
    void RecheckChild();
    void LoginDone();
    void SetSelectedChild(SceneObject* childBox, const std::string& childDocId);
    void DisplayErrorPopup(const std::string& header, const std::string& message);

    void CheckForExistingUser();
    void LoginFailed(const std::string& errorMessage);
    void RetrieveAppList();
    void RegisterNewApp(const DocumentReference& reference);
    void RetrieveChildrenNicknames();
    void PopulateChildList();
    void SwitchChild();
    void FinishedSwitchingChild();

    static void Reset();

private:
    static inline std::string lastAppName_;
    void ShowSignedIn(bool signedIn);
    void GrowChildList(int children);
};

}  // namespace arbook
