#pragma once

// Starting other programs for the file window's current file: "O" opens it with the
// program the desktop associates with its type, or runs it when it is a program itself;
// F6 compares it with another file through the compare command of corvane.ini
// ([Compare] FileCmd, such as 'meld %0 %1'). Nothing runs through a shell.
//
// Either can wait for the started program ([Open] Wait, the compare dialog's check box):
// the first window the program shows is looked for, for a few seconds; once found, a
// thread waits for the program to end and then brings Corvane back to the front, and
// while it runs, switching to Corvane hands the foreground back to it (the frame asks the
// installed TlaunchWait). Every child is reaped when it ends, waited for or not.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace corvane {

class TcommandSite;

// "O": opens the current file.
void openByAssociation(TcommandSite& site);

// The file to compare against, as the user chose it, and whether to wait.
struct TagainstFile {
    std::string path;      // the program's form: 'c:\b\x.txt'
    std::string hostPath;  // where it is on this system; empty: found from path
    bool wait = true;
};
// Asks for the file to compare the file `sourceName` of the directory `sourceDir` (both
// in the program's form) against; nothing when the user cancels.
using TaskAgainstFile = std::function<std::optional<TagainstFile>(
    QWidget* owner, const std::string& sourceDir, const std::string& sourceName)>;

// F6: compares the current file with the file `ask` gives.
void compareWithFile(TcommandSite& site, const TaskAgainstFile& ask);
// F6 as the key runs it: the "Compare Files" form of the compare dialog asks.
void compareCurrentFile(TcommandSite& site);

// Keeps the child pid to be reaped when it ends.
void reapWhenEnded(pid_t pid);

// Waits for the child pid, which `window` started: looks for its first window (or that of
// a process it started) for at most windowSearchBound(); says "Could NOT locate window for
// process." when it shows none in that time, or at once where no window can be found.
void startWait(pid_t pid, QWidget* window);

// Whether startWait is still looking for a started program's first window.
bool windowSearchRuns();

// How long startWait looks for the first window.
std::chrono::milliseconds windowSearchBound();
void setWindowSearchBound(std::chrono::milliseconds bound);

// Stops every wait and window search, without bringing anything forward (at exit).
void endLaunchWaits();

}  // namespace corvane
