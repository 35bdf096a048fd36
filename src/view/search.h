#pragma once

// The search engine: the program's one current search, and the lazy, incremental scan of
// a file for it. Each file keeps its own TsearchContext (the hits found so far and where
// scanning stopped); a caller asks for exactly as much as it needs: a scan at least up to
// a file offset, a scan until a further hit turns up, or whether a file holds a hit.
//
// Binary queries and plain Text queries are byte strings matched anywhere in the file,
// across reads (a Text pattern holds no line end, so each of its hits lies in one line,
// however long). Regular expressions are matched line by line (TRegexp), on lines of up
// to kLongestLine bytes; a longer line is skipped and the file's context says so
// (TsearchContext::lineTooLong). When every match holds a run of literal characters
// (TRegexp::requiredLiteral), the byte scan of plain text looks for that run and only the
// lines holding it are matched. Text is upper-cased on both sides when the search is not
// case-sensitive. Hits never overlap; each carries its line and its column in that line.
//
// The engine knows nothing of windows: callers show "Unable to set search context." when
// setSearch fails, with a caption naming themselves.

#include "model/filter.h"
#include "model/searchcontext.h"
#include "platform/regularfile.h"
#include "view/searchlines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class TfileEntry;

inline constexpr std::string_view kUnableToSetSearchContext = "Unable to set search context.";

class TsearchScanner {
public:
    static constexpr std::size_t kBufferSize = 30000;
    static constexpr std::size_t kBufferStep = 2000;
    static constexpr std::size_t kMaxQueryLength = 127;
    // The longest line a regular-expression search holds and searches whole.
    static constexpr std::size_t kLongestLine = std::size_t{16} << 20;

    // What a scan did.
    enum { eSR_FAILED = -1, eSR_NOTHING = 0, eSR_SCANNED = 1 };

    // Allocates the read and carry buffers at `preferredBufferSize`, lowering the size
    // in steps of 2000 bytes while memory is short; without buffers every setSearch fails.
    // The carry buffer grows for a long line, up to `longestLine` (at least the buffer
    // size), and shrinks back when the scan of its file ends.
    explicit TsearchScanner(std::size_t preferredBufferSize = kBufferSize,
                            std::size_t longestLine = kLongestLine);

    TsearchScanner(const TsearchScanner&) = delete;
    TsearchScanner& operator=(const TsearchScanner&) = delete;

    // The program's one engine.
    static TsearchScanner& instance();

    std::size_t bufferSize() const { return buffersSize; }

    // Makes (query, mode, regex, caseSensitive) the current search; mode is kSearchText
    // or kSearchBinary. The same search again costs nothing. False when the buffers are
    // missing, the query is longer than 127 characters or a regular expression does not
    // compile (the Search dialog lets none of these through); the current search then
    // stays as it was.
    bool setSearch(std::string_view query, int mode, bool regex, bool caseSensitive);

    bool hasSearch() const { return !lastQuery.empty(); }
    const std::string& query() const { return lastQuery; }
    int mode() const { return lastMode; }
    bool isCurrentSearch(const TsearchContext& context) const;
    // Changes whenever a different search is compiled, so hit cursors can tell that the
    // context they point into may have been replaced.
    std::uint64_t generation() const { return searchGeneration; }
    // The bytes searched for, for Binary and plain Text searches.
    const std::vector<unsigned char>& pattern() const { return bytePattern; }

    // Scans the regular file at `hostPath` for the current search. `context` is the
    // file's context, owned by the caller: it is deleted and replaced when it belongs to
    // another search, and set to null when there is no search. With stopAtFirstHit the
    // scan ends after the first read that found a new hit; otherwise once everything
    // before `targetOffset` is scanned. Returns eSR_SCANNED when a scan ran, eSR_NOTHING
    // when nothing had to be done and eSR_FAILED when the file could not be opened or
    // read, or its hits found no memory; a failed scan leaves the context as it was. A
    // line too long for a regular expression is skipped and sets the context's lineTooLong.
    int scanFile(const std::string& hostPath, TsearchContext*& context, bool stopAtFirstHit,
                 std::int64_t targetOffset);

    // Whether the file holds at least one hit of the current search, scanning only when
    // its context cannot tell yet.
    bool fileHoldsHit(const std::string& hostPath, TsearchContext*& context);

    // The same for a file entry of the image: its host path and its pSearchContext.
    int scanFile(TfileEntry& entry, bool stopAtFirstHit, std::int64_t targetOffset);
    bool fileHoldsHit(TfileEntry& entry);

    // The bytes of a Binary query: pairs of hex digits; a space closes a byte that has
    // only one digit, and so does the end of the query.
    static std::vector<unsigned char> parseBinaryQuery(std::string_view query);

private:
    enum TscanRoutine { eSCAN_LINES, eSCAN_BYTES };

    void resetPosition(const TsearchContext& context);
    void scanRead(std::size_t count);
    void lineScan(std::size_t count);
    void lineScanLines(std::size_t from, std::size_t end);
    bool appendToCarry(const unsigned char* data, std::size_t count);
    void skipLongLine();
    void releaseLongLineRoom();
    std::size_t recordOccurrences(std::size_t at, std::size_t end, std::size_t& counted);
    void byteScan(std::size_t count);
    void carryTail(const unsigned char* data, std::size_t count);
    void lineScanCandidates(std::size_t from, std::size_t end);
    void searchLine(const unsigned char* line, std::size_t length, std::int64_t lineOffset);
    void matchLine(const unsigned char* line, std::size_t length, std::int64_t lineOffset);
    void recordHit(std::int64_t offset, std::int64_t column, std::size_t length);
    void advance(const unsigned char* data, std::size_t count, std::int64_t offset);

    std::unique_ptr<unsigned char[]> readBuffer;
    std::unique_ptr<unsigned char[]> carryBuffer;
    std::size_t buffersSize = 0;
    std::size_t carryCapacity = 0;  // the buffer size, or more while a long line is carried
    std::size_t carryLength = 0;
    std::size_t longestLine = kLongestLine;
    bool skippingLine = false;  // inside a line too long to search

    // The last compiled search; -1 so that the first search always compiles.
    std::string lastQuery;
    int lastMode = -1;
    int lastRegex = -1;
    int lastCaseSensitive = -1;
    std::uint64_t searchGeneration = 0;

    TscanRoutine routine = eSCAN_BYTES;
    bool foldCase = false;  // a Text search that is not case-sensitive
    std::vector<unsigned char> bytePattern;
    bool findsNothing = false;  // an empty pattern, or a Text search whose hits hold a line end
    std::unique_ptr<TRegexp> pRE;       // set for regular-expression searches
    std::unique_ptr<TRegexp::Tmatcher> pMatcher;
    // Bytes every match of the regular expression holds one after the other (empty when
    // it requires none): a line without them is not matched at all.
    std::vector<unsigned char> requiredLiteral;

    // Scan position.
    std::int64_t bufferOffset = 0;  // file offset of the read buffer's first byte
    TlineState lines;
    TsearchContext* pContext = nullptr;  // the context being filled
    bool hitsLost = false;               // a hit found no memory: the scan fails
    RegularFileReader file;
};

}  // namespace corvane
