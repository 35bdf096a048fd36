#pragma once

// Hands the Search dialog and the search engine to the file windows, whose search over the
// tagged files (Ctrl-S) needs them: the flags of the search come from the settings object.

namespace corvane {

void connectSearchToFileWindows();

}  // namespace corvane
