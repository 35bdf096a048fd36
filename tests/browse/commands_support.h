#pragma once

// What the disk window tests and the tests of the browsing commands share: a disk on a scratch tree, disk windows in
// a host window with the keyboard, the statistics window counting for them, and keys typed
// the way a person types them.

#include "browse/diskwnd.h"
#include "browse/filewnd.h"
#include "browse/infownd.h"
#include "browse/listbox.h"
#include "model/listlock.h"
#include "browse_support.h"
#include "support/keysender.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

namespace corvane::testing {

// Disk windows on a disk made from a scratch tree, in a host window that has the keyboard.
class DiskWindowFixture : public BrowseTest {
protected:
    class Thost : public Twindow {};

    void SetUp() override
    {
        BrowseTest::SetUp();
        host.resize(100 * displayCharWidth(), 40 * displayLineHeight());
    }

    // The disk on the scratch tree (drive C:), its root read with flags.
    Tdisk& logDisk(int flags)
    {
        disk = std::make_unique<Tdisk>(2, tree.path().string());
        EXPECT_EQ(disk->log(flags), 1);
        return *disk;
    }

    // A further disk on the scratch tree, kept until the windows showing it are gone.
    Tdisk& extraDisk(int driveIndex)
    {
        return *extraDisks.emplace_back(std::make_unique<Tdisk>(driveIndex, tree.path().string()));
    }

    // A disk window on the left half of the host, or on the right half.
    TdiskWindow& open(Tdisk* shown, bool right = false)
    {
        auto* window = new TdiskWindow(&host, shown);
        window->setGeometry(right ? host.width() / 2 : 0, 0, host.width() / 2, host.height());
        return *window;
    }

    // Shows the host with the window active and holding the keyboard.
    void showWithFocus(TdiskWindow& window)
    {
        ASSERT_TRUE(test::showWithFocus(host, &window));
        window.activate();
        QApplication::processEvents();
    }

    void press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        test::sendKey(host, key, modifiers, text);
    }
    // A character as typed: capitals with Shift, punctuation as its own key.
    void type(char character)
    {
        const QChar typed = QChar::fromLatin1(character);
        const bool capital = character >= 'A' && character <= 'Z';
        press(typed.toUpper().unicode(), QString(typed),
              capital ? Qt::ShiftModifier : Qt::NoModifier);
    }

    // The line of the first directory of that name, or -1.
    static int lineOf(const TdiskWindow& window, const std::string& name)
    {
        for (std::size_t i = 0; i < window.pDirList.size(); ++i) {
            if (window.pDirList[i]->name == name)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Selects the tree line of a directory by its name (the first such line).
    static void selectLine(TdiskWindow& window, const std::string& name)
    {
        const int line = lineOf(window, name);
        if (line < 0) {
            ADD_FAILURE() << "no tree line " << name;
            return;
        }
        window.tree()->setCurrentIndex(line);
        window.refreshFileList();
    }

    // The lines of the tree, as "level name" strings.
    static std::vector<std::string> lines(const TdiskWindow& window)
    {
        std::vector<std::string> result;
        for (const TdirEntry* dir : window.pDirList)
            result.push_back(std::to_string(dir->level) + " " + dir->name);
        return result;
    }

    static std::vector<std::string> fileNames(TdiskWindow& window)
    {
        std::vector<std::string> names;
        for (TfileListIter it(window.fileList); it; ++it)
            names.emplace_back(it.current()->name());
        return names;
    }

    // Disks and the statistics window go after the windows that show them: they are
    // declared before the host.
    ScratchDir tree;
    std::unique_ptr<Tdisk> disk;
    std::vector<std::unique_ptr<Tdisk>> extraDisks;
    std::unique_ptr<TinfoWindow> info;
    Thost host;
};

class CommandsTest : public DiskWindowFixture {
protected:
    void SetUp() override
    {
        DiskWindowFixture::SetUp();
        info = std::make_unique<TinfoWindow>(nullptr);
        info->show();
        globals->infoWindow = info.get();
    }
    void TearDown() override
    {
        globals->infoWindow = nullptr;
        DiskWindowFixture::TearDown();
    }

    void typeText(const std::string& text)
    {
        for (char character : text)
            type(character);
    }
    void ctrl(char letter) { press(Qt::Key_A + (letter - 'A'), {}, Qt::ControlModifier); }
    // Alt with a letter; a capital is typed with Shift.
    void alt(char letter)
    {
        const bool capital = letter >= 'A' && letter <= 'Z';
        const char lower = capital ? static_cast<char>(letter - 'A' + 'a') : letter;
        press(Qt::Key_A + (lower - 'a'), QString(QChar::fromLatin1(letter)),
              capital ? Qt::AltModifier | Qt::ShiftModifier : Qt::AltModifier);
    }
    void enter() { press(Qt::Key_Return, QStringLiteral("\r")); }

    // The names of the file list, a tagged one with a "*" in front.
    static std::vector<std::string> tagsShown(TdiskWindow& window)
    {
        std::vector<std::string> names;
        for (TfileListIter it(window.fileList); it; ++it)
            names.push_back((it.current()->tagged ? "*" : "") + std::string(it.current()->name()));
        return names;
    }

    // Every tagged file of a directory's logged branch, by path.
    static std::vector<std::string> taggedBelow(const TdirEntry& dir)
    {
        std::vector<std::string> paths;
        if (dir.pFiles != nullptr) {
            for (TfileListIter it(*dir.pFiles); it; ++it) {
                if (it.current()->tagged)
                    paths.push_back(it.current()->fullPath());
            }
        }
        if (dir.pDirsSorted != nullptr) {
            for (const TdirEntry* sub : *dir.pDirsSorted) {
                const std::vector<std::string> below = taggedBelow(*sub);
                paths.insert(paths.end(), below.begin(), below.end());
            }
        }
        return paths;
    }
};

}  // namespace corvane::testing
