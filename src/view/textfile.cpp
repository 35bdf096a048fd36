/*
 * Serves a file as numbered lines without loading it whole. Counting runs a TlineCounter over
 * large reads and fills lineIndex with line starts; loadLine() begins at the nearest slot before a
 * line and steps on with readLine(), which leaves the text in lineBuffer and its byte range in
 * loadedStart and loadedEnd. `count` is -1 until the end of the file has been met, and `mark` is
 * the line that begins at `position`, or -1 when reading cannot simply go on from there. Errors
 * gather in `problems` until the caller takes them.
 */
#include "view/textfile.h"

#include "view/linecount.h"
#include "view/searchlines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>


namespace corvane {

namespace {

constexpr const char* kCountCaption = "TtextViewWindow::findLastLine";
constexpr const char* kReadCaption = "TtextViewWindow::extractLine";

std::string number(std::int64_t value) { return std::to_string(value); }

// Counting cuts long lines where reading them cuts them.
static_assert(TlineCounter::kCutLength == std::int64_t(TtextFile::kCutLength));
static_assert(TlineCounter::kMaxLineLength == std::int64_t(TtextFile::kMaxLineLength));

}  // namespace

// Serves the small reads of line reading from blocks of the file, so that a page of lines
// costs one system call and not one per 64-byte piece.
class TtextFile::TblockReader {
public:
    static constexpr std::size_t kBlockSize = 65536;

    explicit TblockReader(RegularFileReader& file) : file(file), block(new char[kBlockSize]) {}

    // An empty block covers no offset, so the next read goes to the file. Offsets alone do not
    // tell one file from another, so close() needs this.
    void forget() { blockLength = 0; }

    // Exactly `count` bytes at `offset`, all below `fileSize`; false when they cannot be read.
    bool read(std::int64_t offset, char* out, std::size_t count, std::int64_t fileSize)
    {
        // A request may cross blocks: 64 bytes at offset 65500 take 36 from the first block and 28
        // from the next.
        while (count > 0) {
            if (offset < blockStart || offset >= blockStart + std::int64_t(blockLength)) {
                blockStart = offset - offset % std::int64_t(kBlockSize);
                const std::size_t length =
                    std::size_t(std::min<std::int64_t>(kBlockSize, fileSize - blockStart));
                // blockStart has already moved, so the old length must go before the read; after a
                // failure the buffer would otherwise pass for the new block.
                blockLength = 0;
                if (!file.readAt(blockStart, block.get(), length))
                    return false;
                blockLength = length;
            }
            const std::size_t at = std::size_t(offset - blockStart);
            const std::size_t part = std::min(count, blockLength - at);
            std::memcpy(out, block.get() + at, part);
            out += part;
            offset += std::int64_t(part);
            count -= part;
        }
        return true;
    }

private:
    RegularFileReader& file;
    std::unique_ptr<char[]> block;
    std::int64_t blockStart = 0;
    std::size_t blockLength = 0;
};

TtextFile::TtextFile()
    : blocks(std::make_unique<TblockReader>(file)), lineBuffer(new char[kLineBufferSize])
{
    lineBuffer[0] = 0;
}

TtextFile::~TtextFile() = default;

bool TtextFile::open(const std::string& hostPath)
{
    close();
    if (!file.open(hostPath))
        return false;
    // The size is taken once. Later reads and the end of the last line go by this value, even if
    // the file grows meanwhile.
    fileSize = file.size();
    return true;
}

void TtextFile::close()
{
    file.close();
    blocks->forget();
    fileSize = 0;
    lineIndex.reset();
    count = -1;
    mark = -1;
    position = 0;
    lineLength = 0;
    lineBuffer[0] = 0;
    loadedStart = loadedEnd = 0;
    longLineReported = false;
    problems.clear();
}

std::vector<TtextFile::Tproblem> TtextFile::takeProblems()
{
    // Leaves the list empty, so a problem is handed out once.
    return std::exchange(problems, {});
}

void TtextFile::report(std::string text, const char* caption)
{
    problems.push_back({std::move(text), caption});
}

bool TtextFile::readBytes(std::int64_t offset, void* out, std::size_t length)
{
    return blocks->read(offset, static_cast<char*>(out), length, fileSize);
}

// ---- counting

bool TtextFile::countLines(std::int64_t target)
{
    // A negative target asks for the whole count: no shortcut below applies to it, and
    // countUntil() then runs to the end of the file. Targets below 1 are answered with true even
    // for an empty file.
    if (count >= 0)
        return target < count || target < 1;
    if (target == 0)
        return true;
    // The lines before the last known slot's line exist; that line exists when it does
    // not begin at the end of the file.
    const int slot = lineIndex.knownSlots() - 1;
    const std::int64_t lastKnown = std::int64_t(slot) * lineIndex.interval();
    if (target >= 1 && (target < lastKnown || (target == lastKnown && lineIndex.slot(slot) < fileSize)))
        return true;
    if (!countUntil(target, -1))
        return false;
    // A count still at -1 means that countUntil() stopped early because the target line was
    // reached.
    return count >= 0 ? target < count || target < 1 : true;
}

// Reads on from the last known slot, recording every line start, until line targetLine
// is known (when it is 1 or more), a line start beyond targetOffset is known (when it is 0
// or more), or the file ends; at the end the line count is known. False when the count
// could not read on.
bool TtextFile::countUntil(std::int64_t targetLine, std::int64_t targetOffset)
{
    if (!file.isOpen())
        return false;
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t bufferSize = kCountBufferSize;
    // Tries smaller buffers when memory is short. Taking off at most what is left lets the size
    // end at 0 instead of wrapping around.
    for (; bufferSize > 0; bufferSize -= std::min(bufferSize, kCountBufferStep)) {
        buffer.reset(new (std::nothrow) unsigned char[bufferSize]);
        if (buffer)
            break;
    }
    if (!buffer) {
        report("Unable to allocate big read buffer.", kCountCaption);
        return false;
    }

    struct Tfeedback {
        TcountFeedback* feedback;
        explicit Tfeedback(TcountFeedback* f) : feedback(f)
        {
            if (feedback)
                feedback->started();
        }
        // The destructor pairs finished() with started() on every way out, including read errors
        // and a stop by the user.
        ~Tfeedback()
        {
            if (feedback)
                feedback->finished();
        }
    } feedback(countFeedback);

    const int slot = lineIndex.knownSlots() - 1;
    const std::int64_t from = lineIndex.slot(slot);
    // The slot's own line begins at `from`, so the next start to be found belongs to the line
    // after it.
    TlineCounter counter(lineIndex, std::int64_t(slot) * lineIndex.interval() + 1, from);
    mark = -1;

    // Line nextLine() - 1 begins at lineStart(), and exists unless that is the end of the file.
    const auto reached = [&] {
        // A start equal to the file size is no line, hence the extra test when the target is the
        // last start found. For an offset, a start beyond it must be known, so that the line
        // holding the offset is settled.
        const std::int64_t last = counter.nextLine() - 1;
        return (targetLine >= 1 &&
                (targetLine < last || (targetLine == last && counter.lineStart() < fileSize))) ||
               (targetOffset >= 0 && lineIndex.highestLineStart() > targetOffset);
    };

    for (std::int64_t at = from; at < fileSize;) {
        const std::size_t length = std::size_t(std::min<std::int64_t>(bufferSize, fileSize - at));
        if (!file.readAt(at, buffer.get(), length)) {
            report("ERROR: Unable to read " + number(std::int64_t(length)) + " bytes at '" +
                       number(at) + "'.",
                   kCountCaption);
            return false;
        }
        counter.addRead(buffer.get(), length, at);
        at += std::int64_t(length);
        // After a CR as the last byte of a read, the next line's start depends on whether an LF
        // follows, so the count goes on for another read before it may stop.
        if (!counter.crPending() && reached())
            return true;
        // Stopping leaves `count` unknown, but the line starts recorded so far remain, and a later
        // count resumes from the last known slot.
        if (countFeedback != nullptr && !countFeedback->goOn(at, fileSize, counter.nextLine() - 1))
            return false;
    }
    counter.endOfFile(fileSize);
    // Bytes after the last line end form one more line: "a\nb" has 2 lines, while in "a\n" the
    // last start equals the file size and the count is 1.
    count = counter.nextLine() - 1 + (lineIndex.highestLineStart() < fileSize ? 1 : 0);
    return true;
}

// ---- reading lines

TtextFile::TlineRead TtextFile::readLine()
{
    if (position >= fileSize)
        return eLR_END;
    char* raw = lineBuffer.get();
    const std::int64_t start = position;
    std::size_t length = 0;
    std::int64_t next = fileSize;  // a line running into the end of the file ends there
    for (;;) {
        const std::size_t piece =
            std::size_t(std::min<std::int64_t>(kPieceSize, fileSize - start - std::int64_t(length)));
        // The file ended without a line end; `next` still holds the file size, so the text read so
        // far is the last line.
        if (piece == 0)
            break;
        if (!readBytes(start + std::int64_t(length), raw + length, piece)) {
            report("Error: Unable to read.", kReadCaption);
            return eLR_FAILED;
        }
        const std::size_t end = findLineEnd(reinterpret_cast<unsigned char*>(raw + length), piece);
        if (end < piece) {
            const std::int64_t at = start + std::int64_t(length + end);
            next = at + 1;
            if (raw[length + end] == '\r') {
                // When the CR is the last byte of the piece, the byte after it has to be fetched
                // separately. At the end of the file `after` stays 0 and the CR ends the line
                // alone.
                char after = 0;
                if (end + 1 < piece) {
                    after = raw[length + end + 1];
                } else if (next < fileSize && !readBytes(next, &after, 1)) {
                    report("Error: Unable to read.", kReadCaption);
                    return eLR_FAILED;
                }
                if (after == '\n')
                    ++next;
            }
            length += end;
            break;
        }
        length += piece;
        // Whole pieces add up to this sum exactly, as 255 * 64 = 16320 and one more makes 16384. A
        // line end found in that last piece still gives an uncut line.
        if (length == kCutLength + kPieceSize) {
            // No line end within 16384 bytes: the first 16320 are the line.
            length = kCutLength;
            // The 64 bytes read beyond the cut are not lost: the next line begins at the cut and
            // reads them again.
            next = start + std::int64_t(kCutLength);
            if (!longLineReported) {
                longLineReported = true;
                report("Error: Line TOO long for buffer.\nBuffer Size: " +
                           number(std::int64_t(kLineBufferSize)),
                       kReadCaption);
            }
            break;
        }
    }
    // NUL counts as a line end, so the text holds none itself and this terminator marks its true
    // end.
    raw[length] = 0;
    // A failed read has returned before this, so `position` and the loaded range still describe
    // the previous line.
    lineLength = length;
    loadedStart = start;
    loadedEnd = next;
    position = next;
    return eLR_LINE;
}

bool TtextFile::loadLine(std::int64_t n)
{
    // Emptied first, so a line number refused below does not leave the previous line on show.
    lineLength = 0;
    lineBuffer[0] = 0;
    if (n < 0 || !file.isOpen() || (count >= 0 && n >= count))
        return false;
    // Reading lines in sequence takes this path, which reads one line and needs no index lookup.
    if (n == mark) {
        const TlineRead read = readLine();
        if (read == eLR_LINE) {
            mark = n + 1;
            lineIndex.record(n + 1, position);
            return true;
        }
        // eLR_END does not return here but goes on to the index path, which can settle `count`.
        if (read == eLR_FAILED) {
            mark = -1;
            return false;
        }
    }
    mark = -1;
    std::int64_t at = lineIndex.slot(n / lineIndex.interval());
    if (at < 0) {
        if (!countLines(n))
            return false;
        // Counting may have filled the slot, so it is looked up again.
        at = lineIndex.slot(n / lineIndex.interval());
        if (at < 0)
            return false;
    }
    position = at;
    for (std::int64_t line = n / lineIndex.interval() * lineIndex.interval(); line <= n; ++line) {
        const TlineRead read = readLine();
        if (read == eLR_END)
            count = line;
        if (read != eLR_LINE)
            return false;
        lineIndex.record(line + 1, position);
    }
    mark = n + 1;
    return true;
}

std::int64_t TtextFile::lineOfOffset(std::int64_t offset)
{
    if (fileSize == 0 || !file.isOpen())
        return 0;
    // An offset at or past the end is taken as the last byte. The empty file has been answered
    // above, so the upper bound is not negative.
    offset = std::clamp<std::int64_t>(offset, 0, fileSize - 1);
    // The index can place the offset once a line start beyond it is known. If counting fails or is
    // stopped before that, the answer is -1.
    if (count < 0 && lineIndex.highestLineStart() <= offset && !countUntil(-1, offset))
        return -1;
    int slots = lineIndex.knownSlots();
    if (count >= 0)
        slots = std::min<std::int64_t>(slots, count / lineIndex.interval() + 1);
    std::int64_t top = std::int64_t(lineIndex.lastSlotAtOrBefore(offset, slots)) * lineIndex.interval();
    // A start recorded at the end of the file belongs to no line, so the answer is held to the
    // last real one.
    if (count >= 0 && top >= count)
        top = std::max<std::int64_t>(0, count - 1);
    if (lineIndex.interval() > 1) {
        // Step on from the slot's line to the line whose end lies beyond the offset.
        while (loadLine(top) && loadedEnd <= offset)
            ++top;
    }
    return top;
}

std::int64_t TtextFile::offsetOfLine(std::int64_t n)
{
    if (n <= 0)
        return 0;
    // A line on a slot is answered from the index without reading and leaves the loaded line
    // alone.
    if (n % lineIndex.interval() == 0) {
        if (const std::int64_t at = lineIndex.slot(n / lineIndex.interval()); at >= 0)
            return at;
    }
    // Other lines have to be read, which replaces the loaded line and moves `position`; -1 means
    // that the line could not be loaded.
    return loadLine(n) ? loadedStart : -1;
}

}  // namespace corvane
