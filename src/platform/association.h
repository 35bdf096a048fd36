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
// program's desktop entry names a directory of its own, with the environment as the user
// gave it (childprocess.h). A started child is left for the caller to reap. Reads the
// file's first bytes, the desktop's databases and waits for the child to enter its
// directory: on a file system that does not answer it waits as long.
TassociationLaunch openWithAssociation(const std::string& hostPath,
                                       const std::string& workingDirectory);

// Keeps this process from starting a session bus of its own where none runs. The desktop's
// launch call, like the toolkit's accessibility, looks for the user's session bus and,
// finding none, starts one (dbus-launch --autolaunch) that would outlive Corvane. Where
// there is none, this process's bus address is set to one that never connects; the programs
// it starts do not see it. Call once at the start, before any other thread reads the
// environment.
void keepFromStartingSessionBus();

}  // namespace corvane
