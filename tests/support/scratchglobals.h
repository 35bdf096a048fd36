#pragma once

// The program's settings object for one test, with its settings folder (INI and history
// files) in a scratch directory. The run's previous settings folder comes back when the
// test ends, after the settings object has written its files.

#include "platform/settingsfolder.h"
#include "support/scratchdir.h"
#include "ui/globals.h"

#include <memory>
#include <string>

namespace corvane::testing {

class ScratchGlobals {
public:
    ScratchGlobals()
        : previousFolder(settingsFolder()),
          globals(std::make_unique<Tglobals>(folder.file("settings")))
    {
    }
    ~ScratchGlobals()
    {
        globals.reset();
        setSettingsFolder(previousFolder);
    }
    ScratchGlobals(const ScratchGlobals&) = delete;
    ScratchGlobals& operator=(const ScratchGlobals&) = delete;

    Tglobals* operator->() const { return globals.get(); }
    Tglobals& operator*() const { return *globals; }
    const ScratchDir& dir() const { return folder; }

private:
    ScratchDir folder;
    std::string previousFolder;
    std::unique_ptr<Tglobals> globals;
};

}  // namespace corvane::testing
