#pragma once

// Makes permission bits bind the whole process even when the tests run as root: while an
// object of this class lives, every thread (the helpers that make the disk calls too) acts
// as the user `nobody`, to whom the tree given (a test's scratch folder) is handed first,
// so the test works in it as its owner would. Root comes back when it ends. For other
// users it changes nothing.

#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace corvane::testing {

class AsOrdinaryUser {
public:
    explicit AsOrdinaryUser(const std::filesystem::path& tree)
    {
        const passwd* nobody = getpwnam("nobody");
        if (geteuid() != 0 || nobody == nullptr)
            return;
        handOver(tree, nobody->pw_uid, nobody->pw_gid);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree))
            handOver(entry.path(), nobody->pw_uid, nobody->pw_gid);
        // The C library makes every thread of the process take the new ids.
        active = setegid(nobody->pw_gid) == 0 && seteuid(nobody->pw_uid) == 0;
    }
    ~AsOrdinaryUser()
    {
        if (!active)
            return;
        [[maybe_unused]] const int user = seteuid(0);
        [[maybe_unused]] const int group = setegid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    static void handOver(const std::filesystem::path& path, uid_t user, gid_t group)
    {
        [[maybe_unused]] const int changed = lchown(path.c_str(), user, group);
    }

    bool active = false;
};

}  // namespace corvane::testing
