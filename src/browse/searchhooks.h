#pragma once

// What the file window's search over its tagged files needs from the search engine and
// the Search dialog. Those live in the viewer's library, which the browsing windows do not
// build on, so the application hands them over once at start-up (setSearchHooks).

#include <functional>
#include <string>

class QWidget;

namespace corvane {

class TfileEntry;

struct TsearchHooks {
    // Runs the Search dialog opened on mode and query; true when it closed with OK, with
    // the mode and the query chosen written back.
    std::function<bool(QWidget* parent, int& mode, std::string& query)> runDialog;
    // Makes the query in that mode the program's current search; false when it cannot.
    std::function<bool(const std::string& query, int mode)> setSearch;
    // Whether the file holds a hit of the current search; false also when it cannot be
    // read.
    std::function<bool(TfileEntry& entry)> fileHoldsHit;

    bool complete() const { return runDialog && setSearch && fileHoldsHit; }
};

void setSearchHooks(TsearchHooks hooks);
// The hooks handed over; null until a complete set has been.
const TsearchHooks* searchHooks();

}  // namespace corvane
