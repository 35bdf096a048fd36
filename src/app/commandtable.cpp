#include "app/commandtable.h"

#include "ui/commands.h"
#include "view/taggedsearch.h"

namespace corvane {

void fillCommandTable(TcommandTable& table)
{
    table.set(eCMD_SEARCH_TAGGED, &searchTaggedFiles);
}

}  // namespace corvane
