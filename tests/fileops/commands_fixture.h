#pragma once

// What the tests of the delete, attribute, directory and label commands share: disk
// windows on a scratch tree with the program's own command table, keys typed as a person
// types them, and the dialog seam answering the questions.

#include "app/commandtable.h"
#include "browse/commands_support.h"
#include "support/scriptedseam.h"

#include <filesystem>
#include <string>

namespace corvane::testing {

class FileOpsCommandsTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        fillCommandTable(globals->commands);
    }

    // A window in tree mode on the scratch tree, logged with flags, holding the keyboard.
    TdiskWindow& showTree(int flags = 0x6)
    {
        TdiskWindow& window = open(&logDisk(flags));
        showWithFocus(window);
        return window;
    }
    // The same in file mode, on the root's files.
    TdiskWindow& showRootFiles(int flags = 0x6)
    {
        TdiskWindow& window = showTree(flags);
        enter();
        EXPECT_TRUE(window.inFileMode());
        return window;
    }

    // The file of the list of that name, or null.
    static TfileEntry* listed(TdiskWindow& window, const std::string& name)
    {
        for (TfileListIter it(window.fileList); it; ++it) {
            if (it.current()->name() == name)
                return it.current();
        }
        return nullptr;
    }
    static void tag(TdiskWindow& window, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            TfileEntry* file = listed(window, name);
            ASSERT_NE(file, nullptr) << name;
            file->tagged = true;
        }
    }

    bool onDisk(const std::string& relative) const
    {
        std::error_code error;
        return std::filesystem::symlink_status(tree.path() / relative, error).type() !=
               std::filesystem::file_type::not_found;
    }
    void makeReadOnly(const std::string& relative) const
    {
        std::filesystem::permissions(tree.path() / relative, std::filesystem::perms::owner_read |
                                                                 std::filesystem::perms::group_read |
                                                                 std::filesystem::perms::others_read);
    }

    // What was asked, as "caption: text" lines.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> lines;
        for (const TmessageRequest& request : seam.messages())
            lines.push_back((request.caption + QStringLiteral(": ") + request.text).toStdString());
        return lines;
    }

    TscriptedSeam seam;
};

}  // namespace corvane::testing
