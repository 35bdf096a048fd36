#pragma once

// Renaming the file window's current file ("R"): a new name in the same directory, asked
// for with the Change File Name dialog. The file keeps its place in the list.

#include <string>

namespace corvane {

class TcommandSite;
class TfileEntry;

// Gives a file a new name in its directory on the disk and in its entry. The disk's
// rename refuses to replace an entry of that name, so a file that appears there after the
// dialog closed is never lost. False, with nothing changed, when the system refuses.
bool renameFile(TfileEntry& file, const std::string& newName);

void renameCurrentFile(TcommandSite& site);

}  // namespace corvane
