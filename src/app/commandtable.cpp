#include "app/commandtable.h"

#include "app/launcher.h"
#include "compare/comparecmds.h"
#include "fileops/copycmds.h"
#include "ui/commands.h"
#include "view/taggedsearch.h"

namespace corvane {

void fillCommandTable(TcommandTable& table)
{
    table.set(eCMD_COMPARE_DIRECTORIES, &compareDirectories);
    table.set(eCMD_COPY_FILE, &copyCurrentFile);
    table.set(eCMD_COPY_TAGGED, &copyTaggedFiles);
    table.set(eCMD_DUPLICATE_COPY, &duplicatePathsAndCopy);
    table.set(eCMD_MOVE_FILE, &moveCurrentFile);
    table.set(eCMD_MOVE_TAGGED, &moveTaggedFiles);
    table.set(eCMD_DUPLICATE_MOVE, &duplicatePathsAndMove);
    table.set(eCMD_OPEN_FILE, &openByAssociation);
    table.set(eCMD_SEARCH_TAGGED, &searchTaggedFiles);
}

}  // namespace corvane
