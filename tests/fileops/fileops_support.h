#pragma once

// What the file operation tests share: drives C: and D: on scratch trees (X: mapped to a
// directory that does not exist), the settings object beside them, and the dialog seam.

#include "model/dirent.h"
#include "model/disk.h"
#include "model/diskmanager.h"
#include "platform/drives.h"
#include "support/scratchglobals.h"
#include "support/scriptedseam.h"
#include "ui/keylayer.h"
#include "ui/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace corvane::testing {

class DrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerMessages();
        installKeyLayer();
        std::filesystem::create_directories(scratch().file("c"));
        std::filesystem::create_directories(scratch().file("d"));
        TdriveSources sources;
        sources.mountInfo = scratch().write("mountinfo", "");
        sources.sysBlock = scratch().file("sys");
        sources.byLabel = scratch().file("labels");
        sources.iniFile = scratch().write("drives.ini", "[Drives]\nC=" + scratch().file("c") +
                                                            "\nD=" + scratch().file("d") +
                                                            "\nH=\nX=" + scratch().file("gone") + "\n");
        installDriveMap(TdriveMap::build(sources));
        globals->quickDialogs = 0;
    }

    const ScratchDir& scratch() const { return globals.dir(); }
    // A host path on drive C: or D: ("c/src/lib").
    std::string host(const std::string& relative) const { return scratch().file(relative); }

    // Logs a drive into the settings object's disks (0x6: every directory and file).
    Tdisk* logDisk(char letter, int flags = 0x6)
    {
        auto* disk = new Tdisk(driveIndexOfLetter(letter));
        globals->diskManager.add(disk);
        disk->log(flags);
        return disk;
    }
    TdirEntry* imageDir(char letter, const std::string& path)
    {
        TdiskManager& manager = globals->diskManager;
        const int position = manager.findByIndex(driveIndexOfLetter(letter));
        return position < 0 ? nullptr : manager.findDirectory(manager[position], path);
    }

    ScratchGlobals globals;
    TscriptedSeam seam;
};

}  // namespace corvane::testing
