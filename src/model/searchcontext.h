#pragma once

// One file's scan of the current search: the hits found so far and where scanning stopped.
// Owned by the file's TfileEntry; the search engine fills it.

#include "model/searchhits.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Search modes, as the Search dialog's callers pass them in and get them back.
inline constexpr int kSearchBinary = 0;
inline constexpr int kSearchText = 1;

class TsearchContext : public TsearchHits {
public:
    TsearchContext() = default;
    TsearchContext(std::string_view searchQuery, int searchMode, bool searchRegex,
                   bool searchCaseSensitive)
        : query(searchQuery), mode(searchMode), regex(searchRegex), caseSensitive(searchCaseSensitive)
    {
    }

    std::string query;
    int mode = kSearchText;
    bool regex = false;
    bool caseSensitive = false;

    bool complete = false;          // the whole file has been scanned
    std::int64_t resumeOffset = 0;  // where the next scan of this file starts
    std::int64_t resumeLine = 0;    // line counter at resumeOffset
    // Where the line holding resumeOffset begins: a binary scan stops anywhere in a line,
    // and the columns of its later hits count from here.
    std::int64_t resumeLineStart = 0;
    bool resumePendingCr = false;   // the byte before resumeOffset was a CR
    // A line was too long for the regular expression and was skipped: even when complete,
    // the context does not know that the file holds no further hit.
    bool lineTooLong = false;

    // Whether this context describes the given search.
    bool isSameSearch(std::string_view otherQuery, int otherMode, bool otherRegex,
                      bool otherCaseSensitive) const
    {
        return query == otherQuery && mode == otherMode && regex == otherRegex &&
               caseSensitive == otherCaseSensitive;
    }
};

}  // namespace corvane
