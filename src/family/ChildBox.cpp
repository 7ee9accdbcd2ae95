/*
 * Fills a list entry from a child's data and reports its selection to LoginManager. SetupBox must
 * come first: until it has stored the data, SelectChild does nothing and CheckId matches no id.
 */
#include "family/ChildBox.h"

#include "family/LoginManager.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ChildBox, [](auto& t) {
    t.Field("childNickTxt", &ChildBox::childNickTxt);
    t.Field("bgImage", &ChildBox::bgImage);
    t.Method("SelectChild", &ChildBox::SelectChild);
    t.Method("SetBaseColor", &ChildBox::SetBaseColor);
    t.Method("SetSelectedColor", &ChildBox::SetSelectedColor);
});

void ChildBox::SetupBox(const ChildData& boxChildData, bool selectedChild) {
    // Stored before anything else, since SelectChild below reads the id from this copy.
    childData = boxChildData;
    if (childNickTxt) childNickTxt->set_text(boxChildData.childNickName);
    if (!selectedChild) {
        SetBaseColor();
        return;
    }
    SetSelectedColor();
    // A preselected entry also reports itself, so the screen learns of the choice without a tap.
    SelectChild();
}

void ChildBox::SelectChild() {
    if (!childData) return;
    // With no sign-in screen present the selection is dropped.
    if (LoginManager* screen = LoginManager::instance.get())
        screen->SetSelectedChild(sceneObject(), childData->childDocId);
}

bool ChildBox::CheckId(const std::string& idToCheck) const {
    return childData && idToCheck == childData->childDocId;
}

void ChildBox::SetBaseColor() {
    if (bgImage) bgImage->set_color(Color(1.0f));
}

void ChildBox::SetSelectedColor() {
    if (bgImage) bgImage->set_color(kSelectedColor);
}

}  // namespace arbook
