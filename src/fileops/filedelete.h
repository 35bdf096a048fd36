#pragma once

// Deleting files: one file with its questions, the file window's current file ("D" in
// file mode) and the tagged files of the file list (Ctrl-D). A file is removed as the
// entry it is: a symbolic link goes, never what it points to. The image loses a file
// only once it is gone from the disk.

#include "ui/commands.h"

namespace corvane {

class TdirectoryReach;
class TfileEntry;

// Deletes one file from the disk, leaving the image alone. A file that is hidden, system,
// a directory or temporary is refused (the user chooses skip or stop); a read-only file,
// and every file when `ask` is set, is deleted only when the user says Yes. The file is
// reached through its directory's chain (`reach` keeps it open for the next file). Skipped
// when declined or when the system refuses (the user is told, and warned once when the
// disk no longer holds what the image does); stop on Cancel, and when the user gave up
// waiting for the disk.
TfileResult deleteFile(TcommandSite& site, TfileEntry& file, bool ask, TdirectoryReach& reach);

void deleteCurrentFile(TcommandSite& site);
void deleteTaggedFiles(TcommandSite& site);

}  // namespace corvane
