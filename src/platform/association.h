#pragma once

// Opening a document with the program the desktop associates with its type. The type
// comes from the desktop's MIME database (the file's name and, where that is not enough,
// its first bytes), the program from the desktop's associations (mimeapps.list and the
// installed desktop entries), and the program is started through its desktop entry, so
// that the entry's own command line and field codes decide how the file is handed over.

#include <sys/types.h>

#include <string>

namespace corvane {

struct TassociationLaunch {
    enum Toutcome {
        eNoAssociation,  // no program is associated with the file's type
        eNotStarted,     // there is one, but it could not be started
        eStarted,
    };
    Toutcome outcome = eNoAssociation;
    std::string program;  // the associated program's executable, when there is one
    pid_t pid = -1;       // the started process; -1 when the desktop started it for us
                          // (a program activated over the session bus)
};

// Opens the file at hostPath with its associated program, in workingDirectory unless the
// program's desktop entry names a directory of its own. A started child is left for the
// caller to reap.
TassociationLaunch openWithAssociation(const std::string& hostPath,
                                       const std::string& workingDirectory);

}  // namespace corvane
