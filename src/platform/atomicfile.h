#pragma once

#include <string>

namespace corvane {

// Replaces a file's contents as one step: the text goes to a temporary file beside it,
// which is flushed to the disk and renamed over the file, so a crash leaves either the
// old file or the new one, never a truncated one. A symbolic link is followed and its
// target replaced (or created, when the link names no file yet); an existing file keeps its permission bits, a new one gets rw-r--r--.
// False when anything fails; the file is then unchanged and no temporary file is left.
bool replaceFileContents(const std::string& path, const std::string& contents);

}  // namespace corvane
