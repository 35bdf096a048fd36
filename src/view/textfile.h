#pragma once

// TtextFile: a file read as lines, straight from the disk and only as far as asked. It is
// what the text view shows: opening reads nothing, painting reads the lines shown, and
// only going to the end, going to a line or finding the line of an offset counts the
// lines up to where it must. Line starts go into a sparse index (TlineIndex) as they are
// found, so any line is reached from a known start within one index interval.
//
// Lines end as the search counts them: NUL, CR or LF ends a line, and an LF directly after
// a CR belongs to that CR's line end, also when the pair is split between two reads. A
// line is read in pieces of 64 bytes into a buffer of 16384 bytes; a line that would not
// fit (more than 16383 bytes) is cut after 255 pieces, 16320 bytes, and the rest is read
// as the next line. Counting cuts such lines at the same places, so the count and the
// lines read always agree.
//
// The file is opened once, without blocking, and only when it is a regular file. Its size
// is taken at opening: a file that grows is read up to that size, and reads from a file
// that shrank fail with a problem instead of reading past its end.
//
// Failures become problems (a message and the caption of the operation that failed) that
// the caller takes and shows where showing them is safe; nothing here talks to the user.
// The note that a line was too long is made at most once per opened file.

#include "platform/regularfile.h"
#include "view/lineindex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// What a long count shows while it reads; the text view supplies one.
class TcountFeedback {
public:
    virtual ~TcountFeedback() = default;
    // A count starts reading the file; finished() follows, however it ends.
    virtual void started() = 0;
    // After each read: the bytes read of all and the lines found so far. False stops the
    // count; it fails, and the next action that needs it counts on from where it stopped.
    virtual bool goOn(std::int64_t done, std::int64_t total, std::int64_t lines) = 0;
    virtual void finished() = 0;
};

class TtextFile {
public:
    static constexpr std::size_t kLineBufferSize = 16384;
    static constexpr std::size_t kPieceSize = 64;
    static constexpr std::size_t kMaxLineLength = kLineBufferSize - 1;
    static constexpr std::size_t kCutLength = 255 * kPieceSize;
    static constexpr std::size_t kCountBufferSize = 65536;
    static constexpr std::size_t kCountBufferStep = 2000;

    struct Tproblem {
        std::string text;
        std::string caption;
    };

    TtextFile();
    ~TtextFile();
    TtextFile(const TtextFile&) = delete;
    TtextFile& operator=(const TtextFile&) = delete;

    // Opens a regular file (a host path) and starts its index afresh; false, with the
    // file closed, when it cannot be opened.
    bool open(const std::string& hostPath);
    void close();
    bool isOpen() const { return file.isOpen(); }

    void setFeedback(TcountFeedback* feedback) { countFeedback = feedback; }

    std::int64_t size() const { return fileSize; }
    // The number of lines, -1 while the whole file has not been counted.
    std::int64_t lineCount() const { return count; }
    const TlineIndex& index() const { return lineIndex; }
    // The line whose start the file stands at after the last line read, or -1.
    std::int64_t nextLineMark() const { return mark; }

    // Counts lines until line `target` is known to exist or the end of the file (-1: the
    // whole file). True when line `target` exists; always true for a target of 0 or less.
    bool countLines(std::int64_t target);

    // Loads line n into the line buffer; false when it does not exist or cannot be read.
    bool loadLine(std::int64_t n);
    // The loaded line's bytes (without its line end), where it begins, and where the
    // line after it begins.
    std::string_view line() const { return {lineBuffer.get(), lineLength}; }
    std::int64_t lineStart() const { return loadedStart; }
    std::int64_t nextLineStart() const { return loadedEnd; }

    // The line holding byte `offset` (clamped to the file), -1 when it cannot be found.
    std::int64_t lineOfOffset(std::int64_t offset);
    // Where line n begins, -1 when it cannot be read.
    std::int64_t offsetOfLine(std::int64_t n);

    bool hasProblems() const { return !problems.empty(); }
    std::vector<Tproblem> takeProblems();

private:
    enum TlineRead { eLR_LINE, eLR_END, eLR_FAILED };
    class TblockReader;

    bool countUntil(std::int64_t targetLine, std::int64_t targetOffset);
    TlineRead readLine();
    bool readBytes(std::int64_t offset, void* out, std::size_t count);
    void report(std::string text, const char* caption);

    RegularFileReader file;
    std::unique_ptr<TblockReader> blocks;
    TcountFeedback* countFeedback = nullptr;
    std::int64_t fileSize = 0;
    TlineIndex lineIndex;
    std::int64_t count = -1;
    std::int64_t mark = -1;
    std::int64_t position = 0;  // where the next line read begins

    std::unique_ptr<char[]> lineBuffer;
    std::size_t lineLength = 0;
    std::int64_t loadedStart = 0;
    std::int64_t loadedEnd = 0;

    bool longLineReported = false;
    std::vector<Tproblem> problems;
};

}  // namespace corvane
