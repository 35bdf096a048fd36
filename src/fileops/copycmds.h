#pragma once

// The copy and move commands of a disk window's file mode, run through the command table:
//
//   C       copyCurrentFile          the current file, under a name of the user's choice
//   M       moveCurrentFile
//   Ctrl-C  copyTaggedFiles          the tagged files of the file list
//   Ctrl-M  moveTaggedFiles
//   Alt-c   duplicatePathsAndCopy    the tagged files that pass the filter in the current
//   Alt-m   duplicatePathsAndMove    directory's branch, each into the same place below
//                                    the destination (full paths, or paths from there)
//
// Each asks for the destination (TsetDestDialog), then takes the files in list order
// through TfileTransfer, whose per-file result decides whether the command goes on. When
// a file arrived, the destination becomes the most recent target directory and is read
// again in the image; moved files leave the image of their directory. Tags of the files
// that stay in the image stay as they were.

namespace corvane {

class TcommandSite;

void copyCurrentFile(TcommandSite& site);
void moveCurrentFile(TcommandSite& site);
void copyTaggedFiles(TcommandSite& site);
void moveTaggedFiles(TcommandSite& site);
void duplicatePathsAndCopy(TcommandSite& site);
void duplicatePathsAndMove(TcommandSite& site);

}  // namespace corvane
