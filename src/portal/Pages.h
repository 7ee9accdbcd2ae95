#pragma once
// The portal's pages, drawn from escaped values only (see Html). Each takes what it shows and
// returns the whole document, or, for the live regions, the region's markup.

#include <string>
#include <vector>

#include "family/FamilyRecords.h"
#include "portal/Html.h"

namespace arbook::portal {

struct PageContext {
    std::string email;      // the signed-in parent; empty when nobody is signed in
    std::string formToken;  // carried by every form of the page
    int pollSeconds = 5;    // how often live regions ask again
};

struct ChildSummary {
    ChildRecord child;
    ChildProgress progress;
};

struct Message {
    enum class Kind { None, Notice, Error } kind = Kind::None;
    std::string text;
    static Message Notice(std::string t) { return {Kind::Notice, std::move(t)}; }
    static Message Error(std::string t) { return {Kind::Error, std::move(t)}; }
};

class Pages {
public:
    static Html SignIn(const PageContext& ctx, const std::string& email, const Message& message);
    static Html SignUp(const PageContext& ctx, const std::string& email, const Message& message);
    static Html Children(const PageContext& ctx, const std::vector<ChildSummary>& children,
                         const Message& message, const std::string& typedNickname = {});
    static Html ChildrenLive(const std::vector<ChildSummary>& children);
    static Html Child(const PageContext& ctx, const ChildSummary& child, const Message& message,
                      const std::string& typedNickname = {});
    static Html ChildLive(const ChildSummary& child);
    static Html ConfirmRemove(const PageContext& ctx, const ChildRecord& child);
    static Html Problem(const PageContext& ctx, const std::string& title, const std::string& text);

    // How the page names a child (the app shows the same nickname).
    static std::string Name(const ChildRecord& child);
    // The stamp of a live region, which its poll compares (an ETag value).
    static std::string Stamp(const Html& region);
};

}  // namespace arbook::portal
