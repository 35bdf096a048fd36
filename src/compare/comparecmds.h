#pragma once

// The directory compare command (F5 in both modes of a disk window): the compare dialog
// asks for the directory to compare the current tree line's directory against, the
// parameters dialog for what to compare, and runs the comparison over the window's file
// list; "Change Directory" there goes back to the compare dialog. After a comparison that
// ran, the tags changed are a change of marks: the other windows showing the disk repaint
// (a list of tagged files only is built again), the statistics count the tags again, and
// the window's file list is built afresh.

namespace corvane {

class TcommandSite;

void compareDirectories(TcommandSite& site);

}  // namespace corvane
