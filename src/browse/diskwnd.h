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
// The place. A rebuild after a change of entries keeps the window where it stood: the same
// directory, the same mode, the same current file (or the one after it, when it went) and
// the same top lines. Since the change may have freed the entries the window pointed at,
// the window notes its place as values (TpanePlace) each time it moves while it is in step
// with the image; the rebuild finds those values again in the new lines and list. A window
// that is not the active one does not move, so its place is the one it was left in.
//
// Commands. Every key the window takes is in its key map (keyMap, in diskcmds.cpp): those
// it takes ahead of its children and of the client window in both modes (F3, F5, "F",
// Ctrl-F, Alt-s), those it takes ahead of the file window in file mode (Esc, Enter and the
// copy, move and delete keys), and the tree-mode keys of its own handlers. A key runs
// either a command of the window itself (logging, releasing, the branch and whole-disk
// lists, tagging, filter and sort) or an operation of the command table (ui/commands.h),
// for which the window is the command site.

#include "model/filelist.h"
#include "model/filter.h"
#include "ui/commands.h"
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
class Tprogress;
class TlistBox;
class Ttitle;

// Where a disk window stands in its disk's image, held as values that outlive the entries.
struct TpanePlace {
    std::int32_t topIndex = 0;      // the first tree line shown
    std::string path;               // the current tree line's directory; empty without one
    std::string hostPath;           // that directory on the host, unique where `path` may not be
    std::int32_t fileTopIndex = 0;  // the first line of the file window
    std::int32_t fileIndex = 0;     // the current file's line
    std::string fileName;           // the current file's name as the image holds it; empty without one
    std::string fileHostPath;       // that file on the host, unique where its name may not be
};

class TdiskWindow : public Twindow, public TcommandSite {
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
    // Stops being the active one; it keeps the place it is left in until it is active again.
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
    // window last synchronised to it, and repaints the files when only marks changed (a
    // list of tagged files only is rebuilt then too). 1 when it rebuilt. While a command
    // of this thread holds fileList's lock, or has dropped files it has not finished
    // removing, the rebuild waits: it runs at the first event after they are released.
    int resyncIfChanged();
    // Whether the window shows an image it has not rebuilt from yet: it then paints
    // nothing of its tree or its files, and takes no key.
    bool waitsToRebuild() const;
    // Notes where the file window stands now in saved, after it moved; nothing while the
    // window is out of step with the image or rebuilding. The tree's moves note its line
    // alone: a command may move the tree while the file list still holds files it has just
    // read again, before it lists them anew.
    void noteFilePlace();

    // What the disk window's commands use, and the command site of the operations of the
    // command table (ui/commands.h) run from this window or its file window.

    // Runs a command of the command table with this window as its site.
    void runCommand(Tcommand command);

    QWidget* dialogOwner() override;
    Tdisk* shownDisk() const override { return disk; }
    bool inTreeMode() const override { return !inFileMode(); }
    const Tfilter& fileFilter() const override { return filter; }
    std::string otherPaneDirectory() const override;

    int currentLine() const override;
    TdirEntry* currentDir() const override;
    int lineCount() const override { return static_cast<int>(pDirList.size()); }
    TdirEntry* lineDir(int line) const override;
    // Line maintenance after a directory's sub-directories changed: the lines below line
    // that are deeper than it go; the lines of dirs (in pre-order) come in after line; the
    // tree list is given as many items as there are lines.
    void removeSubLines(int line) override;
    void insertLines(int line, const TdirSortedList& dirs) override;
    void adjustItemCount() override;
    void selectLine(int line) override;
    void repaintTree() override;

    TfileList& shownFiles() override { return fileList; }
    bool spansSeveralDirectories() const override { return branchMode != 0 || showAll != 0; }
    // Whether fileList holds a tagged file.
    bool anyTagged() override;
    int currentFileIndex() const override;
    TfileEntry* currentFile() const override;
    void makeCurrent(int index) override;
    void redrawFile(int index) override;
    void repaintFiles() override;
    // Rebuilds fileList from the current tree line (or the whole disk), through the filter,
    // sorted, first file current; tells the file window what to show.
    void refreshFileList() override;
    // Tree mode, showing the current directory's own files.
    void resetToTree() override;

    // Sets the disk's changeStamp to now and takes the same value as seenStamp: for a
    // command that changed the image and repaired this window's display itself.
    void markImageRepaired() override;
    // This window changed marks and repaints them itself: the other windows showing the
    // disk repaint, this one takes the new marks stamp.
    void markMarksRepaired();
    void noteTagChange(TfileEntry& file, int index) override;
    void noteMarksChange(Tdisk* changed) override;
    void updateStatistics() override;

    void removeFileEntry(TfileEntry& file, int index) override;
    void dropFileEntry(TfileEntry& file, int index, TfileRemoval& gone) override;
    void finishRemoval(TfileRemoval& gone) override;

    // Rebuilds the tree lines from the disk's image.
    void rebuildDirList();
    // Reads the current directory (with branch: the whole branch below it) with its files,
    // and shows the new lines and files.
    void logCurrentDir(bool branch);
    void setFileMode(bool on);
    // Whether a file that passes the filter (and is tagged, when asked) is in dir or
    // anywhere below it.
    bool branchHasFiles(const TdirEntry& dir, bool tagged) const;
    // The title in file mode when the list spans several directories: it follows the
    // current file.
    void updateFileModeTitle();

    // State others read.
    bool inFileMode() const;
    TfileWindow* files() const { return fileWindow; }
    TlistBox* tree() const { return treeList; }
    Ttitle* titleStrip() const { return title; }

    // Members, in the order of the disk window's description.
    Tdisk* disk = nullptr;
    std::uint64_t seenStamp = 0;
    std::uint64_t seenMarks = 0;  // the disk's marksStamp this window last showed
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
    // Where the window stood when it last moved in step with the image: the place a
    // rebuild returns to.
    TpanePlace saved;

    bool PreProcessMsg(const TkeyMsg& msg) override;
    void EvKeyDown(const TkeyMsg& msg) override;
    void EvChar(const TkeyMsg& msg) override;
    void EvSysKeyDown(const TkeyMsg& msg) override;
    void EvSysChar(const TkeyMsg& msg) override;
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

    // When a key of the key map is taken.
    enum TkeyStage : std::uint8_t {
        eKS_AHEAD,       // ahead of the children and the client window, in both modes
        eKS_AHEAD_FILE,  // ahead of the file window, in file mode
        eKS_TREE,        // by the window's own handlers, in tree mode
    };
    // One key of the key map: it runs a command of the window itself or an operation of
    // the command table.
    struct TkeyBinding {
        constexpr TkeyBinding(TkeyChord chord, TkeyStage stage, void (*own)(TdiskWindow&))
            : chord(chord), stage(stage), own(own)
        {
        }
        constexpr TkeyBinding(TkeyChord chord, TkeyStage stage, Tcommand command)
            : chord(chord), stage(stage), command(command)
        {
        }
        TkeyChord chord;
        TkeyStage stage;
        void (*own)(TdiskWindow&) = nullptr;
        Tcommand command = eCMD_COUNT;
    };
    static const std::vector<TkeyBinding>& keyMap();
    // Runs the binding of msg taken at that stage; false when the map has none.
    bool runKey(const TkeyMsg& msg, TkeyStage stage);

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

    // Logging and releasing.
    // Before the directory of `line` is read: what reaches into it goes.
    void forgetWhatTheLoggingReplaces(int line);
    void logFilesIfNotLogged();
    void logBranch();
    void releaseBranch();
    void relog();

    // Lists of several directories: the branch or the whole disk, tagged files only when
    // asked. False, with the tree's own list back, when it comes out empty or the user
    // stopped the listing in its progress window.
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

    void pointStatistics(TdirEntry* dir, bool wholeBranch);
    void pointStatisticsOnFocus();
    void takeFocus(QWidget* target);

    // Whether the lines and the list may be read for the place; see noteFilePlace.
    bool placeCanBeNoted() const;
    void noteTreePlace();
    // After the lines were rebuilt from a changed image: the saved place again, as near as
    // the new lines and list allow; tree mode at the first line when its directory went.
    void returnTo(const TpanePlace& place);
    // The tree line of the place's directory, or -1.
    int lineOf(const TpanePlace& place) const;
    // The line of the place's file in fileList; when it went, the line it had, which now
    // holds the file that followed it (clamped to the last by the file window).
    int fileLineOf(const TpanePlace& place);

    int hintTimer = 0;
    Tprogress* listing = nullptr;  // the progress of a listing of several directories
    int repairing = 0;  // while the window changes the image itself, or rebuilds
    bool restoring = false;  // while the rebuild returns to the saved place
    // Files dropped from fileList whose removal from their directories is not finished:
    // until it is, the image still holds them and the window does not rebuild.
    int droppedFiles = 0;
};

}  // namespace corvane
