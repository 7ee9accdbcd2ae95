/*
 * Declares a list entry that keeps its own copy of the child's data beside the text and image that
 * display it.
 */
#pragma once
// One pre-made entry of the sign-in screen's child list.

#include <optional>
#include <string>

#include "family/ChildData.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace arbook {

class ChildBox : public Component {
public:
    // Opaque green; 46 / 255 gives a blue part of about 0.18.
    static constexpr Color kSelectedColor{0.0f, 1.0f, 46.0f / 255.0f, 1.0f};

    Ref<Text> childNickTxt;
    Ref<Image> bgImage;
    // Empty until SetupBox has run.
    std::optional<ChildData> childData;

    void SetupBox(const ChildData& boxChildData, bool selectedChild);
    void SelectChild();
    bool CheckId(const std::string& idToCheck) const;
    void SetBaseColor();
    void SetSelectedColor();
};

}  // namespace arbook
