#pragma once
// One child of the signed-in parent, as listed on the sign-in screen.

#include <string>

namespace arbook {

struct ChildData {
    std::string childNickName;
    std::string childDocId;  // the child's "ChildInfo" document id
};

}  // namespace arbook
