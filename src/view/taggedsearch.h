#pragma once

// The search over the tagged files of a file list (Ctrl-S in file mode): the Search dialog
// sets the program's current search, then every tagged file is searched in list order and
// keeps its tag only when it holds a hit; a file that cannot be read loses it too. A file
// with a line too long for the regular expression is not known to hold no hit: it keeps
// its tag, and the run ends by saying how many such files there were. A long search shows
// the progress window and moves the current file a few dozen times a second; Esc or Cancel
// stop it, and the files not searched yet keep their tags.

namespace corvane {

class TcommandSite;

void searchTaggedFiles(TcommandSite& site);

}  // namespace corvane
