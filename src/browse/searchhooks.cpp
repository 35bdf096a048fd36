/*
 * Keeps one set of search hooks for the whole program and hands it out only while all three are
 * filled.
 */
#include "browse/searchhooks.h"

#include <utility>

namespace corvane {

namespace {

TsearchHooks& installedHooks()
{
    static TsearchHooks hooks;
    return hooks;
}

}  // namespace

void setSearchHooks(TsearchHooks hooks) { installedHooks() = std::move(hooks); }

const TsearchHooks* searchHooks()
{
    const TsearchHooks& hooks = installedHooks();
    return hooks.complete() ? &hooks : nullptr;
}

}  // namespace corvane
