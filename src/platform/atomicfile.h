#pragma once

#include <string>

namespace corvane {

// Replaces a file's contents as one step: the text goes to a temporary file beside it,
// which is flushed to the disk and renamed over the file, so a crash leaves either the
// old file or the new one, never a truncated one. A symbolic link is followed and its
// target replaced (or created, when the link names no file yet); an existing file keeps its
// permission bits, a new one gets rw-r--r--. When anything fails the file is unchanged and no
// temporary file is left; a folder that refuses the temporary file leaves errno saying why.
enum class Treplacement {
    eREPLACED,
    eFOLDER_REFUSED,  // no file can be made in the file's folder (missing, read-only, full)
    eFAILED,          // the file is no regular file, or writing, flushing or renaming failed
};
Treplacement replaceFileContents(const std::string& path, const std::string& contents);

}  // namespace corvane
