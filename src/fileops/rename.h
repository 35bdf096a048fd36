#pragma once

// Renaming the file window's current file ("R"): a new name in the same directory, asked
// for with the Change File Name dialog. The file keeps its place in the list.
//
// The new name is made as the dialog gives it (lower case) and only where the directory
// holds no name that reads the same in any letter case: two files whose names differ
// only in case would show as one name twice. The disk's rename refuses to replace an
// entry, so a file that appears under the new name meanwhile is never lost.

namespace corvane {

class TcommandSite;

void renameCurrentFile(TcommandSite& site);

}  // namespace corvane
