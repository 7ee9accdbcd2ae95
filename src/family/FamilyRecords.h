#pragma once
// The family's documents as a parent portal keeps them: a parent's children ("ChildInfo"), the
// apps registered for the parent ("Apps"), and each child's progress as the app records it
// ("AppProgress", "AppExpProgress"). Every call blocks until the database has answered, so it is
// for threads that run no frames (a command, a server's request handlers); a request that fails,
// is cancelled or does not settle in time throws CloudError with the reason.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "family/ExperimentProgressData.h"
#include "platform/cloud/Firestore.h"

namespace arbook {

struct ChildRecord {
    std::string id;        // the "ChildInfo" document id, the child id of every record
    std::string nickname;  // "ChildNick" as the app shows it; empty without one
    bool hasNickname = false;
};

// One app's records of one child.
struct AppRecord {
    std::string app;                               // the app name ("AppId", the overall record's field)
    std::optional<int32_t> overall;                // the overall record's whole percent
    std::optional<ExperimentProgressData> detail;  // the app-progress record, read as the app reads it
    std::string detailId;                          // its document id
    std::string problem;                           // a stored record that could not be read, named
};

struct ChildProgress {
    std::vector<AppRecord> apps;  // by app name
    bool empty() const { return apps.empty(); }
};

// How children are listed everywhere (the app's child list, the portal, arbook family): by
// nickname whatever its case, then by id, so the list reads the same on every run whatever ids
// the store generated.
bool ListedBefore(const std::string& nicknameA, const std::string& idA, const std::string& nicknameB,
                  const std::string& idB);

class FamilyRecords {
public:
    static constexpr size_t kMaxNicknameLength = 40;  // characters: a name the child list can show

    explicit FamilyRecords(std::shared_ptr<Firestore> db, double timeoutSeconds = 30);

    // The parent's children in the order the app lists them (ListedBefore).
    std::vector<ChildRecord> Children(const std::string& parentId) const;
    // The child, when it is this parent's; none otherwise (another parent's child is not told apart
    // from one that does not exist).
    std::optional<ChildRecord> Child(const std::string& parentId, const std::string& childId) const;
    // A new child with a generated id, as the app reads it; returns the id.
    std::string AddChild(const std::string& parentId, const std::string& nickname) const;
    // False when the child is not this parent's.
    bool RenameChild(const std::string& parentId, const std::string& childId,
                     const std::string& nickname) const;
    // The child and every progress record of the child; false when the child is not this parent's.
    bool RemoveChild(const std::string& parentId, const std::string& childId) const;

    // The child's records of every app. The last of several records of one kind counts, as in the app.
    ChildProgress Progress(const std::string& parentId, const std::string& childId) const;

    // Gives the parent an "Apps" document, where each app then registers itself, unless one exists.
    void RegisterParent(const std::string& parentId) const;
    // The apps registered for the parent, by name.
    std::vector<std::string> Apps(const std::string& parentId) const;

    // A nickname with its surrounding spaces removed; the problem with it in `problem` (empty
    // when it can be kept).
    static std::string CleanNickname(const std::string& nickname, std::string& problem);

private:
    std::vector<DocumentSnapshot> Where(const std::string& collection,
                                        const std::vector<std::pair<std::string, std::string>>& equal) const;
    template <class T>
    T Await(const Future<T>& f, const std::string& what) const;
    void AwaitDone(const Future<void>& f, const std::string& what) const;

    std::shared_ptr<Firestore> db_;
    double timeout_;
};

}  // namespace arbook
