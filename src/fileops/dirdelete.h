#pragma once

// Deleting directories from the tree: the current directory when it is empty ("D" in tree
// mode) and a whole branch (Alt-d). Both remove from the disk only what the image knows,
// through directories entered without following links (model/dirops.h), and take the
// directory's line out of the tree once it is gone.

namespace corvane {

class TcommandSite;

void deleteDirectory(TcommandSite& site);
void deleteBranch(TcommandSite& site);

}  // namespace corvane
