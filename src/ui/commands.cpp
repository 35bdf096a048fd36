#include "ui/commands.h"

#include <utility>

namespace corvane {

void TcommandTable::set(Tcommand command, Toperation operation)
{
    entries[command] = std::move(operation);
}

bool TcommandTable::has(Tcommand command) const { return static_cast<bool>(entries[command]); }

bool TcommandTable::run(Tcommand command, TcommandSite& site) const
{
    // A copy: the operation may fill in or clear entries while it runs.
    const Toperation operation = entries[command];
    if (!operation)
        return false;
    operation(site);
    return true;
}

void TcommandTable::clear()
{
    for (Toperation& entry : entries)
        entry = nullptr;
}

}  // namespace corvane
