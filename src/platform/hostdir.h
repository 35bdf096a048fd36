#pragma once

// Directories a command goes to: what is at a host path, following symbolic links (a
// destination may be reached through one), and making a directory.

#include <string>

namespace corvane {

enum class ThostEntryKind { missing, directory, other };

// What the host path leads to, symbolic links followed; missing also when it cannot be
// examined.
ThostEntryKind hostEntryKind(const std::string& hostPath);

// Makes one directory (its parent must exist), with the permissions the user's file
// creation mask leaves of rwxrwxrwx. False when it cannot be made or already exists.
bool makeHostDirectory(const std::string& hostPath);

}  // namespace corvane
