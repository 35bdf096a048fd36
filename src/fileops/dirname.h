#pragma once

// Directory names the user types: where files go (Set Destination) and which directory
// another is compared against. A typed name is checked and resolved against a base
// directory, and found on the host name by name (platform/caseresolve.h).

#include <string>

class QWidget;

namespace corvane {

struct TchainRoute;

// The host path of a directory (or file) given in the program's form ('c:\src\lib'):
// the image's own host path where the directory is known in memory, else found on the
// disk name by name; names that do not exist are appended as the program spells them.
// Empty when the letter has no drive.
std::string hostPathOf(const std::string& programPath);

// Checks and resolves a typed directory name. A name with a drive ('d:\save', 'd:') stands
// alone; "\work" starts at the root of base's drive; any other name is taken relative to
// base (a directory path of the image, 'c:\src'), with "." and ".." as usual. The result,
// in `name`, is the directory's path in lower case ('c:\src\out', or 'c:\' for a root).
// Unless it is a drive root, the directory must exist; when it does not and mayCreate
// is set, the user is asked whether to create it (one level only). The disk is looked at
// from the drive's root down, name by name, as a chain of directories enters it: a name
// that is a symbolic link or another file system bars the way. Every refusal is shown to
// the user, owned by `owner`, and gives false with `name` unchanged. `hostPath`, when
// given, receives the directory on the host; `route`, when given, the way to it from its
// drive's root.
bool validateDirName(QWidget* owner, std::string& name, const std::string& base, bool mayCreate,
                     std::string* hostPath = nullptr, TchainRoute* route = nullptr);

}  // namespace corvane
