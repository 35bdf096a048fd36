#pragma once

// TdiskWindow: one logged disk on the screen. A title strip ("Directory:" and the current
// directory), the directory tree (one line per directory known in memory, in pre-order,
// with connecting glyphs) and a file window with the files of the current tree line, of
// its whole branch, of the whole disk, or only the tagged ones, through the window's
// filter and in its sort order.
//
// Two modes: in tree mode the tree is shown and the window itself has the keyboard, the
// file window is an eight-line strip along the bottom; in file mode the tree is hidden and
// the file window fills everything below the title and has the keyboard.
//
// The tree lines (pDirList) and the file list (fileList) borrow their entries from the
// disk's image. Any window may change that image (logging, releasing, file operations);
// each change raises the disk's changeStamp. Before the window or one of its children
// handles anything that may read the lines or the list (a paint, a key, a focus change, a
// timer, a mouse event, a registered message), the window compares the stamp with the one
// it last synchronised to and rebuilds both first when the image changed
// (resyncIfChanged). A window that changes the image itself and repairs its own display
// takes the new stamp, so that only the other windows rebuild.
//
// Commands. Ahead of everything else (PreProcessMsg, in both modes): F3 relogs the current
// directory, "F" and Ctrl-F set the file filter, Alt-s the sort criteria; in file mode Esc
// and Enter return to the tree. In tree mode the window's own character handler logs
// ("+", "*", Enter), releases ("-"), opens the branch and whole-disk lists ("B", "S",
// Ctrl-B, Ctrl-S) and tags or untags ("T", "U", Ctrl-T, Ctrl-U).

#include "model/filelist.h"
#include "model/filter.h"
#include "ui/window.h"

#include <cstdint>
#include <string>
#include <vector>

class QPainter;

namespace corvane {

class TdirEntry;
class TdirSortedList;
class Tdisk;
class TfileWindow;
class TlistBox;
class Ttitle;

class TdiskWindow : public Twindow {
    Q_OBJECT
public:
    static constexpr int kTreeListId = 1001;
    static constexpr int kHintTimerMs = 250;
    static constexpr std::uint32_t kTreeHelpContext = 140;
    static constexpr std::uint32_t kFileHelpContext = 150;

    // Builds the children and shows the disk's root in tree mode.
    TdiskWindow(QWidget* parent, Tdisk* disk);
    ~TdiskWindow() override;

    // What other windows call.

    // Shows another disk, rebuilt from its image.
    void setDisk(Tdisk* newDisk);
    // Becomes the active disk window: up to date, highlighted, with the keyboard.
    void activate();
    // Stops being the active one and remembers where it was (tree line, top line, file).
    void deactivate();
    // Takes over the other window's disk, position, filter, sort order and mode.
    void copyStateFrom(TdiskWindow& other);
    // Appends the current file, or every tagged file of the file list, to target (under its
    // write lock) and tells whether they come from several directories. 0 in tree mode and
    // while inactive, when nothing is collected; 1 otherwise.
    int collectFiles(TfileList& target, bool tagged, bool* severalDirectories = nullptr);
    // The current tree line's path; path is left alone when there is no current line.
    void currentPath(std::string& path);
    // Stores the current tree line's path as the disk's current directory.
    void syncDiskCurrentDir();
    // Rebuilds the tree lines and the file list when the disk's image changed since the
    // window last synchronised to it. 1 when it rebuilt.
    int resyncIfChanged();

    // What the disk window's commands use.

    // Rebuilds fileList from the current tree line (or the whole disk), through the filter,
    // sorted, first file current; tells the file window what to show.
    void refreshFileList();
    // Rebuilds the tree lines from the disk's image.
    void rebuildDirList();
    // Reads the current directory (with branch: the whole branch below it) with its files,
    // and shows the new lines and files.
    void logCurrentDir(bool branch);
    void setFileMode(bool on);
    // Tree mode, showing the current directory's own files.
    void resetToTree();
    // Whether a file that passes the filter (and is tagged, when asked) is in dir or
    // anywhere below it.
    bool branchHasFiles(const TdirEntry& dir, bool tagged) const;
    // Whether fileList holds a tagged file.
    bool anyTagged();
    // The title in file mode when the list spans several directories: it follows the
    // current file.
    void updateFileModeTitle();
    // Line maintenance after a directory's sub-directories changed: the lines below line
    // that are deeper than it go; the lines of dirs (in pre-order) come in after line; the
    // tree list is given as many items as there are lines.
    void removeSubLines(int line);
    void insertLines(int line, const TdirSortedList& dirs);
    void adjustItemCount();
    // Sets the disk's changeStamp to now and takes the same value as seenStamp: for a
    // command that changed the image and repaired this window's display itself.
    void markImageRepaired();

    // State others read.
    int currentLine() const;
    // The current tree line's directory, null when there is none.
    TdirEntry* currentDir() const;
    bool inFileMode() const;
    TfileWindow* files() const { return fileWindow; }
    TlistBox* tree() const { return treeList; }
    Ttitle* titleStrip() const { return title; }

    // Members, in the order of the disk window's description.
    Tdisk* disk = nullptr;
    std::uint64_t seenStamp = 0;
    Ttitle* title = nullptr;
    TlistBox* treeList = nullptr;
    TfileWindow* fileWindow = nullptr;
    QWidget* activePane = nullptr;
    std::vector<TdirEntry*> pDirList;
    TfileList fileList{10, false};
    std::int32_t inactive = 0;
    TsortCriteria sortCriteria = kDefaultSortCriteria;
    std::int32_t branchMode = 0;
    std::int32_t showAll = 0;
    std::int32_t taggedOnly = 0;
    Tfilter filter;
    std::int32_t savedTopIndex = 0;
    std::int32_t savedLevel = 0;
    std::string savedPath;
    std::string savedFile;

    bool PreProcessMsg(const TkeyMsg& msg) override;
    void EvKeyDown(const TkeyMsg& msg) override;
    void EvChar(const TkeyMsg& msg) override;
    void EvSysKeyDown(const TkeyMsg& msg) override;
    void EvGetHelpContext(std::uint32_t& context) override;
    void EvFileWndSelChange() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // While it lives, the window is changing the image or its own display and does not
    // rebuild from the stamps.
    class TrepairScope {
    public:
        explicit TrepairScope(TdiskWindow& window) : window(window) { ++window.repairing; }
        ~TrepairScope() { --window.repairing; }
        TrepairScope(const TrepairScope&) = delete;
        TrepairScope& operator=(const TrepairScope&) = delete;

    private:
        TdiskWindow& window;
    };
    friend class TrepairScope;
    friend void resyncAllDiskWindows();

    void layoutChildren();
    void drawTreeLine(QPainter& painter, int index, const QRect& rect, bool selected);
    void treeSelectionChanged();
    void treeDoubleClicked();
    void updateTreeTitle();
    void addDirectoryFiles(const TdirEntry& dir);
    void addFilesOf(const TdirEntry& dir);
    bool passesFilter(const TfileEntry& entry) const;
    void jumpTo(char first);
    void enterPressed();
    void treeCommand(const TkeyMsg& msg);

    // Logging and releasing.
    void logFilesIfNotLogged();
    void logBranch();
    void releaseBranch();
    void relog();

    // Lists of several directories: the branch or the whole disk, tagged files only when
    // asked. False, with the tree's own list back, when it comes out empty.
    void showBranch(bool tagged);
    void showWholeDisk(bool tagged);
    bool showSeveralDirectories(bool tagged, bool wholeDisk);

    // Tags.
    void tagListAndStep(bool tag);
    void tagBranch(bool tag);

    // Filter and sort.
    void chooseFilter();
    void previousFilter();
    bool applyFilter(const std::string& spec);
    void chooseSortCriteria();

    void updateStatistics();
    void pointStatistics(TdirEntry* dir, bool wholeBranch);
    void pointStatisticsOnFocus();
    void takeFocus(QWidget* target);
    void selectSavedFile();

    int hintTimer = 0;
    int repairing = 0;  // while the window changes the image itself, or rebuilds
};

}  // namespace corvane
