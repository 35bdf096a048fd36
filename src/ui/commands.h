#pragma once

// The command table: how the disk window and the file window run the operations that live
// in the libraries above them (copying, moving, deleting, renaming, attributes,
// directories and labels in fileops; directory compare, file compare and opening files in
// compare; searching in view). The browsing windows cannot include those libraries, so
// each operation is one entry of this table, which the application fills once at start-up
// (app/commandtable.cpp). The browsing windows bind keys to entries in their key maps
// (TdiskWindow::keyMap, TfileWindow::keyMap); an entry that nothing fills in does nothing.
//
// Adding a command, for example the copy of the current file ("C" in file mode):
//
//   1. Write the operation where it belongs, as a function of the command site:
//          // fileops/copycmds.h
//          void copyCurrentFile(TcommandSite& site);
//   2. Fill its entry in app/commandtable.cpp:
//          table.set(eCMD_COPY_FILE, &copyCurrentFile);
//   The key is bound already; the browsing windows stay as they are.
//
// An operation reaches the window it runs from through TcommandSite only: the file list
// and its lock, the current file, the tree lines, the filter, refreshing, the stamps, the
// statistics and the owner of its dialogs. Every call happens on the window thread, while
// the operation runs.
//
// Locks. The file list is a TfileList with its own reader-writer lock (model/filelist.h):
// take it for reading around each access (model/listlock.h's helpers, or a TfileListIter
// for a whole walk). While an operation holds a lock on the window's list, the window does
// not rebuild the list (a stamp raised meanwhile waits until the lock is released), and
// taking the write lock over one's own read lock stops the program with a SYNCH assertion
// instead of hanging. So: never call a TcommandSite step that changes the list
// (refreshFileList, resetToTree, removeFileEntry, dropFileEntry, finishRemoval) while a
// TfileListIter of that list lives.
//
// Changes. Entries changed (files added, removed, renamed; directories read again): the
// disk's changeStamp moves and every other window showing the disk rebuilds; the window the
// command ran from repairs itself and says so with markImageRepaired. Marks changed (tags,
// attributes, compare results): the disk's marks stamp moves and the other windows only
// repaint, see noteTagChange and noteMarksChange.
//
// Removing files that left the disk (a move or a delete), in a loop over the file list:
//
//   TfileRemoval gone;                        // model/fileremoval.h
//   for (int index = 0; TfileEntry* file = lockedEntry(site.shownFiles(), index);) {
//       if (!file->tagged) { ++index; continue; }
//       site.makeCurrent(index);
//       const TfileResult result = deleteFile(site, *file);
//       if (result == TfileResult::eFR_STOP)
//           break;
//       if (result == TfileResult::eFR_DONE)
//           site.dropFileEntry(*file, index, gone);  // the list moved up: stay at index
//       else
//           ++index;
//   }
//   site.finishRemoval(gone);                 // once, after the loop, before re-reading
//                                             // any directory (refreshPath)
//
// dropFileEntry takes the file out of the shown list at once, in time proportional to the
// distance from the previous removal, so a walk that removes as it goes costs one pass over
// the list however many files go. The directories' own lists are compacted once each in
// finishRemoval, which deletes the entries; until then they stay valid. For one file outside
// a loop, removeFileEntry does both at once.

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace corvane {

class TdirEntry;
class TdirSortedList;
class Tdisk;
class TfileEntry;
class TfileList;
class TfileRemoval;
class Tfilter;

// What became of one file in an operation that goes through several: the loop counts it
// as done and goes on, goes on with the next file, or ends the whole command at once
// (what was done stays done).
enum class TfileResult : std::int32_t {
    eFR_SKIPPED = 0,  // declined by the user or failed; the loop goes on
    eFR_DONE = 1,
    eFR_STOP = 2,
};

// The commands of the key maps that run an operation of another library, one entry each.
enum Tcommand : std::int32_t {
    // The disk window in tree mode.
    eCMD_MAKE_DIRECTORY,       // "M": make a directory under the current one
    eCMD_DELETE_DIRECTORY,     // "D": delete the current directory when it is empty
    eCMD_DELETE_BRANCH,        // Alt-d: delete everything below the current directory
    eCMD_SET_VOLUME_LABEL,     // "V": set the disk's volume label
    // The disk window in both modes.
    eCMD_COMPARE_DIRECTORIES,  // F5: compare the current directory with another one
    // The disk window in file mode.
    eCMD_COPY_FILE,            // "C": copy the current file
    eCMD_COPY_TAGGED,          // Ctrl-C: copy the tagged files
    eCMD_DUPLICATE_COPY,       // Alt-c: duplicate paths and copy the tagged files
    eCMD_MOVE_FILE,            // "M": move the current file
    eCMD_MOVE_TAGGED,          // Ctrl-M: move the tagged files
    eCMD_DUPLICATE_MOVE,       // Alt-m: duplicate paths and move the tagged files
    eCMD_DELETE_FILE,          // "D": delete the current file
    eCMD_DELETE_TAGGED,        // Ctrl-D: delete the tagged files
    // The file window.
    eCMD_SET_ATTRIBUTES,       // "A": set the current file's attributes
    eCMD_SET_TAGGED_ATTRIBUTES,// Ctrl-A: set the tagged files' attributes
    eCMD_RENAME_FILE,          // "R": rename the current file
    eCMD_OPEN_FILE,            // "O": open the current file with its program, or run it
    eCMD_COMPARE_FILE,         // F6: compare the current file with another one
    eCMD_SEARCH_TAGGED,        // Ctrl-S: search the tagged files, untag those without a hit
    eCMD_COUNT
};

// The window a command runs from: a disk window and its file window. Implemented by the
// disk window; a file window's command runs on its disk window's site.
class TcommandSite {
public:
    // Where the command runs.

    // The owner of the command's dialogs and message boxes.
    virtual QWidget* dialogOwner() = 0;
    // The disk shown; null when the window shows none.
    virtual Tdisk* shownDisk() const = 0;
    // Tree mode: the tree has the keyboard; file mode: the file window has it.
    virtual bool inTreeMode() const = 0;
    // The window's file filter (the files listed pass it).
    virtual const Tfilter& fileFilter() const = 0;
    // With two panes, the other pane's current directory (program form, 'c:\work');
    // empty with one pane.
    virtual std::string otherPaneDirectory() const = 0;

    // The tree lines: every directory known in memory, in pre-order (a directory's
    // branch is the lines after it that are deeper than it).

    // The current tree line, -1 when there is none.
    virtual int currentLine() const = 0;
    // The current tree line's directory, null when there is none.
    virtual TdirEntry* currentDir() const = 0;
    virtual int lineCount() const = 0;
    // The directory of a line, null outside the tree.
    virtual TdirEntry* lineDir(int line) const = 0;
    // After a directory's sub-directories changed in the image: the lines below line that
    // are deeper than it go (call it before the entries they show are freed); the lines
    // of dirs, in pre-order, come in after line; the tree is given as many items as there
    // are lines.
    virtual void removeSubLines(int line) = 0;
    virtual void insertLines(int line, const TdirSortedList& dirs) = 0;
    virtual void adjustItemCount() = 0;
    // Makes line the current tree line: the title and the file list follow.
    virtual void selectLine(int line) = 0;
    virtual void repaintTree() = 0;

    // The file list: the files the file window shows (the current directory, its branch
    // or the whole disk, through the filter, in the window's sort order; tagged files
    // only in the tagged views). It borrows its entries from the directories' lists.

    virtual TfileList& shownFiles() = 0;
    // Whether the list spans several directories (a branch or the whole disk).
    virtual bool spansSeveralDirectories() const = 0;
    // Whether a file of the list is tagged.
    virtual bool anyTagged() = 0;
    // The index of the current file, and the file; null when the list is empty (a command
    // on the current file then does nothing).
    virtual int currentFileIndex() const = 0;
    virtual TfileEntry* currentFile() const = 0;
    // Makes the file at index (clamped to the list) the current one, on screen.
    virtual void makeCurrent(int index) = 0;
    // Repaints one file's line, or the whole file window.
    virtual void redrawFile(int index) = 0;
    virtual void repaintFiles() = 0;
    // Builds the list again from the image, first file current.
    virtual void refreshFileList() = 0;
    // Back to tree mode on the current directory's own files.
    virtual void resetToTree() = 0;

    // After changes.

    // The command changed entries of the shown disk's image and this window shows them
    // already: the disk's changeStamp moves, this window keeps its display and every
    // other window showing the disk rebuilds before it next reads the image.
    virtual void markImageRepaired() = 0;
    // The command set or cleared one file's tag (call it only when the tag changed); index
    // is its place in the file list, -1 when it is not listed. Its line is redrawn, the
    // statistics add or take off the file, and the other windows showing its disk repaint
    // (those that list tagged files only rebuild).
    virtual void noteTagChange(TfileEntry& file, int index) = 0;
    // The command changed marks of many files (tags, attributes, compare results), of
    // the shown disk or, when given, another disk: this window and the others showing
    // the disk repaint, and the statistics count the tags again.
    virtual void noteMarksChange(Tdisk* disk = nullptr) = 0;
    // The statistics window counts again what it counts (after copies, moves, new
    // directories, labels).
    virtual void updateStatistics() = 0;

    // Files that left the disk (see the example at the top).

    // One file, at index of the list: out of the list and out of its directory's list
    // (the entry is deleted), both stamps taken; back to tree mode when the list is now
    // empty, otherwise the file at index (or the last) becomes current. The statistics
    // follow.
    virtual void removeFileEntry(TfileEntry& file, int index) = 0;
    // In a loop: the file at index of the list left the disk. It leaves the list at once
    // (the files after it move up one place) and is kept in gone for its directory's
    // list; index -1 takes it out of the list in finishRemoval instead (for loops that do
    // not walk the list). The file at index, or the last, becomes current.
    virtual void dropFileEntry(TfileEntry& file, int index, TfileRemoval& gone) = 0;
    // Once after the loop: every directory list loses its gathered files in one pass
    // (the entries are deleted), both stamps are taken, the window returns to tree mode
    // when the list is empty, and the statistics follow. Does nothing for an empty gone.
    virtual void finishRemoval(TfileRemoval& gone) = 0;

protected:
    ~TcommandSite() = default;
};

// One entry per command; filled by the application, run by the browsing windows.
class TcommandTable {
public:
    using Toperation = std::function<void(TcommandSite& site)>;

    // Fills in (or, with an empty operation, clears) a command's entry.
    void set(Tcommand command, Toperation operation);
    bool has(Tcommand command) const;
    // Runs the command's operation on site; false, doing nothing, when its entry is empty.
    bool run(Tcommand command, TcommandSite& site) const;
    void clear();

private:
    Toperation entries[eCMD_COUNT];
};

}  // namespace corvane
