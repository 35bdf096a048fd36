/*
 * Binds command numbers to the functions that carry them out, so that code holding a command
 * number needs no header of the copy, delete, compare or view code.
 */
#include "app/commandtable.h"

#include "app/launcher.h"
#include "compare/comparecmds.h"
#include "fileops/attributes.h"
#include "fileops/copycmds.h"
#include "fileops/dirdelete.h"
#include "fileops/filedelete.h"
#include "fileops/makedir.h"
#include "fileops/rename.h"
#include "fileops/volumelabel.h"
#include "ui/commands.h"
#include "view/taggedsearch.h"

namespace corvane {

// The application calls this right after it creates Tglobals and before any window exists, so the
// table is full by the first key. A new command needs its line here as well as its number.
void fillCommandTable(TcommandTable& table)
{
    table.set(eCMD_COMPARE_DIRECTORIES, &compareDirectories);
    // Operations on the current file and on the tagged files have separate numbers and functions,
    // as with copyCurrentFile and copyTaggedFiles.
    table.set(eCMD_COPY_FILE, &copyCurrentFile);
    table.set(eCMD_COPY_TAGGED, &copyTaggedFiles);
    table.set(eCMD_DUPLICATE_COPY, &duplicatePathsAndCopy);
    table.set(eCMD_MOVE_FILE, &moveCurrentFile);
    table.set(eCMD_MOVE_TAGGED, &moveTaggedFiles);
    table.set(eCMD_DUPLICATE_MOVE, &duplicatePathsAndMove);
    table.set(eCMD_MAKE_DIRECTORY, &makeDirectory);
    table.set(eCMD_DELETE_DIRECTORY, &deleteDirectory);
    table.set(eCMD_DELETE_BRANCH, &deleteBranch);
    table.set(eCMD_SET_VOLUME_LABEL, &setVolumeLabel);
    table.set(eCMD_DELETE_FILE, &deleteCurrentFile);
    table.set(eCMD_DELETE_TAGGED, &deleteTaggedFiles);
    table.set(eCMD_SET_ATTRIBUTES, &setCurrentFileAttributes);
    table.set(eCMD_SET_TAGGED_ATTRIBUTES, &setTaggedFileAttributes);
    table.set(eCMD_RENAME_FILE, &renameCurrentFile);
    table.set(eCMD_OPEN_FILE, &openByAssociation);
    table.set(eCMD_COMPARE_FILE, &compareCurrentFile);
    table.set(eCMD_SEARCH_TAGGED, &searchTaggedFiles);
}

}  // namespace corvane
