#include "view/search.h"
#include "platform/ascii.h"

#include "model/fileent.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane {

namespace {

std::string upperCased(std::string_view text)
{
    std::string upper(text);
    upperCaseAscii(reinterpret_cast<unsigned char*>(upper.data()), upper.size());
    return upper;
}

const unsigned char* findBytes(const unsigned char* data, std::size_t count,
                               const std::vector<unsigned char>& pattern)
{
    const std::size_t at = findPattern(data, count, pattern.data(), pattern.size());
    return at == count ? nullptr : data + at;
}

}  // namespace

TsearchScanner::TsearchScanner(std::size_t preferredBufferSize, std::size_t longestLine)
    : longestLine(longestLine)
{
    for (std::size_t size = preferredBufferSize; size > 0;) {
        readBuffer.reset(new (std::nothrow) unsigned char[size]);
        carryBuffer.reset(new (std::nothrow) unsigned char[size]);
        if (readBuffer && carryBuffer) {
            buffersSize = size;
            carryCapacity = size;
            // A line that fits in one read is always searched whole.
            this->longestLine = std::max(longestLine, size);
            return;
        }
        readBuffer.reset();
        carryBuffer.reset();
        if (size <= kBufferStep)
            break;
        size -= kBufferStep;
    }
}

TsearchScanner& TsearchScanner::instance()
{
    static TsearchScanner scanner;
    return scanner;
}

std::vector<unsigned char> TsearchScanner::parseBinaryQuery(std::string_view query)
{
    std::vector<unsigned char> bytes;
    int open = -1;  // the high nibble of a byte still open
    for (const char c : query) {
        const int digit = hexDigitValue(c);
        if (digit >= 0 && open < 0) {
            open = digit;
        } else if (digit >= 0) {
            bytes.push_back(static_cast<unsigned char>(open * 16 + digit));
            open = -1;
        } else if (c == ' ' && open >= 0) {
            bytes.push_back(static_cast<unsigned char>(open));
            open = -1;
        }
    }
    if (open >= 0)
        bytes.push_back(static_cast<unsigned char>(open));
    return bytes;
}

bool TsearchScanner::setSearch(std::string_view query, int mode, bool regex, bool caseSensitive)
{
    if (!readBuffer || query.size() > kMaxQueryLength)
        return false;
    if (query == lastQuery && mode == lastMode && int(regex) == lastRegex &&
        int(caseSensitive) == lastCaseSensitive)
        return true;

    std::vector<unsigned char> newPattern;
    std::unique_ptr<TRegexp> newRE;
    const bool text = mode != kSearchBinary;
    if (!text) {
        newPattern = parseBinaryQuery(query);
    } else {
        const std::string folded = caseSensitive ? std::string(query) : upperCased(query);
        if (regex && !folded.empty()) {
            newRE = std::make_unique<TRegexp>(folded);
            if (newRE->status() != TRegexp::eRE_OK)
                return false;
        } else {
            newPattern.assign(folded.begin(), folded.end());
        }
    }
    // The carry buffer holds a partial occurrence and the rest of it from the next read.
    if (2 * newPattern.size() > buffersSize)
        return false;

    lastQuery = std::string(query);
    lastMode = mode;
    lastRegex = regex;
    lastCaseSensitive = caseSensitive;
    ++searchGeneration;
    // Only a regular expression needs whole lines; a byte pattern is found wherever it
    // occurs, and a text pattern holds no line end, so each occurrence lies in one line.
    routine = newRE ? eSCAN_LINES : eSCAN_BYTES;
    foldCase = text && !caseSensitive;
    bytePattern = std::move(newPattern);
    pMatcher.reset();
    pRE = std::move(newRE);
    requiredLiteral.clear();
    if (pRE) {
        pMatcher = std::make_unique<TRegexp::Tmatcher>(*pRE);
        const std::string literal = pRE->requiredLiteral();
        requiredLiteral.assign(literal.begin(), literal.end());
    }
    // A line holds no line-end byte, so neither does a hit of a text search.
    const std::vector<unsigned char>& lineBytes = pRE ? requiredLiteral : bytePattern;
    findsNothing = (!pRE && bytePattern.empty()) ||
                   (text && std::any_of(lineBytes.begin(), lineBytes.end(), isLineEndByte));
    return true;
}

bool TsearchScanner::isCurrentSearch(const TsearchContext& context) const
{
    return context.isSameSearch(lastQuery, lastMode, lastRegex == 1, lastCaseSensitive == 1);
}

int TsearchScanner::scanFile(const std::string& hostPath, TsearchContext*& context,
                             bool stopAtFirstHit, std::int64_t targetOffset)
{
    if (lastQuery.empty()) {
        delete context;
        context = nullptr;
        return eSR_SCANNED;
    }
    // The context is labelled with the search that fills it: the last compiled one.
    if (context && isCurrentSearch(*context)) {
        if (context->complete || (!stopAtFirstHit && targetOffset < context->resumeOffset))
            return eSR_NOTHING;
    } else {
        delete context;
        context = new TsearchContext(lastQuery, lastMode, lastRegex == 1, lastCaseSensitive == 1);
    }

    if (!file.open(hostPath))
        return eSR_FAILED;
    pContext = context;
    hitsLost = false;
    resetPosition(*context);
    const std::size_t hitsBefore = context->size();
    const bool lineTooLongBefore = context->lineTooLong;
    const std::int64_t length = file.size();
    std::int64_t remaining = length - context->resumeOffset;

    // An empty byte pattern (a Binary query of spaces alone) finds nothing, nor does a
    // text search whose every hit would hold a line end.
    if (findsNothing)
        remaining = 0;

    while (remaining > 0) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(remaining, std::int64_t(buffersSize)));
        const std::size_t hitsBeforeRead = context->size();
        bool scanned = file.readAt(bufferOffset, readBuffer.get(), count);
        if (scanned) {
            scanRead(count);
            scanned = !hitsLost;
        }
        if (!scanned) {
            // Keep what the context had before this scan: its resume point did not move.
            context->resize(hitsBefore);
            context->lineTooLong = lineTooLongBefore;
            file.close();
            releaseLongLineRoom();
            pContext = nullptr;
            return eSR_FAILED;
        }
        remaining -= std::int64_t(count);
        bufferOffset += std::int64_t(count);
        if (stopAtFirstHit) {
            if (context->size() > hitsBeforeRead)
                break;
        } else if (length - remaining - std::int64_t(carryLength) >= targetOffset) {
            break;
        }
    }

    if (remaining <= 0) {
        // A carried text line is the file's last line; carried binary bytes are shorter
        // than the pattern and cannot be a hit.
        if (routine == eSCAN_LINES && carryLength > 0)
            searchLine(carryBuffer.get(), carryLength, lines.lineStart);
        carryLength = 0;
        context->complete = true;
    } else {
        context->resumeOffset = length - remaining - std::int64_t(carryLength);
        context->resumeLine = lines.line;
        context->resumeLineStart = lines.lineStart;
        context->resumePendingCr = lines.pendingCr;
    }
    file.close();
    releaseLongLineRoom();
    pContext = nullptr;
    return eSR_SCANNED;
}

bool TsearchScanner::fileHoldsHit(const std::string& hostPath, TsearchContext*& context)
{
    if (context && isCurrentSearch(*context) && (!context->empty() || context->complete))
        return !context->empty();
    scanFile(hostPath, context, true, 0);
    return context && !context->empty();
}

int TsearchScanner::scanFile(TfileEntry& entry, bool stopAtFirstHit, std::int64_t targetOffset)
{
    return scanFile(entry.hostPath(), entry.pSearchContext, stopAtFirstHit, targetOffset);
}

bool TsearchScanner::fileHoldsHit(TfileEntry& entry)
{
    return fileHoldsHit(entry.hostPath(), entry.pSearchContext);
}

void TsearchScanner::resetPosition(const TsearchContext& context)
{
    carryLength = 0;
    bufferOffset = context.resumeOffset;
    lines.line = context.resumeOffset == 0 ? 0 : context.resumeLine;
    lines.pendingCr = context.resumeOffset != 0 && context.resumePendingCr;
    lines.lineStart = context.resumeOffset == 0 ? 0 : context.resumeLineStart;
    // A line scan stops at the start of its carried line, except inside a line too long
    // to search, whose rest is still to be skipped.
    skippingLine = routine == eSCAN_LINES && lines.lineStart < bufferOffset;
}

void TsearchScanner::scanRead(std::size_t count)
{
    if (foldCase)
        upperCaseAscii(readBuffer.get(), count);
    if (routine == eSCAN_BYTES)
        byteScan(count);
    else
        lineScan(count);
}

void TsearchScanner::advance(const unsigned char* data, std::size_t count, std::int64_t offset)
{
    advanceLines(lines, data, count, offset);
}

void TsearchScanner::recordHit(std::int64_t offset, std::int64_t column, std::size_t length)
{
    if (!pContext->push_back(TsearchHit{offset, lines.line, column, static_cast<std::int32_t>(length)}))
        hitsLost = true;
}

void TsearchScanner::carryTail(const unsigned char* data, std::size_t count)
{
    std::memcpy(carryBuffer.get(), data, count);
    carryLength = count;
    // Carried bytes hold no line end and so clear a pending CR.
    if (count > 0)
        lines.pendingCr = false;
}

void TsearchScanner::lineScan(std::size_t count)
{
    const unsigned char* data = readBuffer.get();
    std::size_t from = 0;
    if (skippingLine || carryLength > 0) {
        // The line carried or skipped so far goes on in this read.
        const std::size_t end = findLineEnd(data, count);
        const std::size_t taken = std::min(end, count);
        if (!skippingLine && !appendToCarry(data, taken))
            skipLongLine();
        if (end == count)
            return;
        if (!skippingLine)
            searchLine(carryBuffer.get(), carryLength, lines.lineStart);
        carryLength = 0;
        skippingLine = false;
        advance(data + end, 1, bufferOffset + std::int64_t(end));
        from = end + 1;
    }

    const std::size_t last = findLastLineEnd(data + from, count - from);
    if (last == count - from) {
        carryTail(data + from, count - from);
        return;
    }
    const std::size_t end = from + last + 1;
    lineScanLines(from, end);
    carryTail(data + end, count - end);
}

bool TsearchScanner::appendToCarry(const unsigned char* data, std::size_t count)
{
    const std::size_t needed = carryLength + count;
    if (needed > longestLine)
        return false;
    if (needed > carryCapacity) {
        const std::size_t capacity = std::min(longestLine, std::max(needed, 2 * carryCapacity));
        std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[capacity]);
        if (!larger)
            return false;
        std::memcpy(larger.get(), carryBuffer.get(), carryLength);
        carryBuffer = std::move(larger);
        carryCapacity = capacity;
    }
    std::memcpy(carryBuffer.get() + carryLength, data, count);
    carryLength = needed;
    return true;
}

void TsearchScanner::skipLongLine()
{
    carryLength = 0;
    skippingLine = true;
    pContext->lineTooLong = true;
}

void TsearchScanner::releaseLongLineRoom()
{
    carryLength = 0;
    skippingLine = false;
    if (carryCapacity == buffersSize)
        return;
    // Room for the longest line is only held while a file needs it.
    std::unique_ptr<unsigned char[]> usual(new (std::nothrow) unsigned char[buffersSize]);
    if (!usual)
        return;
    carryBuffer = std::move(usual);
    carryCapacity = buffersSize;
}

// Records every non-overlapping occurrence of the byte pattern in the read buffer's
// [at, end) as a hit, counting lines up to each one; `counted` is where the line count
// stands and moves to the last hit. Returns the position just after the last hit.
std::size_t TsearchScanner::recordOccurrences(std::size_t at, std::size_t end, std::size_t& counted)
{
    const unsigned char* data = readBuffer.get();
    const std::size_t m = bytePattern.size();
    while (at + m <= end) {
        const unsigned char* hit = findBytes(data + at, end - at, bytePattern);
        if (!hit)
            break;
        const std::size_t index = static_cast<std::size_t>(hit - data);
        advance(data + counted, index - counted, bufferOffset + std::int64_t(counted));
        counted = index;
        const std::int64_t offset = bufferOffset + std::int64_t(index);
        recordHit(offset, offset - lines.lineStart, m);
        at = index + m;
    }
    return at;
}

// Searches the complete lines of data[from, end), which ends with a line-end byte.
void TsearchScanner::lineScanLines(std::size_t from, std::size_t end)
{
    if (!requiredLiteral.empty()) {
        lineScanCandidates(from, end);
        return;
    }
    const unsigned char* data = readBuffer.get();
    std::size_t at = from;
    while (at < end) {
        // The LF of a CR LF pair whose CR ended the previous line starts no line.
        if (lines.pendingCr && data[at] == '\n') {
            advance(data + at, 1, bufferOffset + std::int64_t(at));
            ++at;
            continue;
        }
        const std::size_t lineEnd = at + findLineEnd(data + at, end - at);
        searchLine(data + at, lineEnd - at, bufferOffset + std::int64_t(at));
        advance(data + at, lineEnd + 1 - at, bufferOffset + std::int64_t(at));
        at = lineEnd + 1;
    }
}

// Like lineScanLines, for an expression whose every match holds the required literal:
// only the lines where the literal occurs can hold a hit, and only those are matched;
// the lines between are only counted.
void TsearchScanner::lineScanCandidates(std::size_t from, std::size_t end)
{
    const unsigned char* data = readBuffer.get();
    const std::size_t m = requiredLiteral.size();
    std::size_t counted = from;  // a line start, or the LF of a CR LF pair before one
    std::size_t at = from;
    while (at + m <= end) {
        const std::size_t found = at + findPattern(data + at, end - at, requiredLiteral.data(), m);
        if (found == end)
            break;
        // The literal holds no line-end byte, so its line runs from just after the last
        // line end before it to the first one after it.
        std::size_t lineStart = found;
        while (lineStart > counted && !isLineEndByte(data[lineStart - 1]))
            --lineStart;
        const std::size_t lineEnd = found + findLineEnd(data + found, end - found);
        advance(data + counted, lineStart - counted, bufferOffset + std::int64_t(counted));
        matchLine(data + lineStart, lineEnd - lineStart, bufferOffset + std::int64_t(lineStart));
        advance(data + lineStart, lineEnd + 1 - lineStart, bufferOffset + std::int64_t(lineStart));
        counted = lineEnd + 1;
        at = counted;
    }
    advance(data + counted, end - counted, bufferOffset + std::int64_t(counted));
}

void TsearchScanner::searchLine(const unsigned char* line, std::size_t length,
                                std::int64_t lineOffset)
{
    const std::size_t m = requiredLiteral.size();
    if (m > 0 && findPattern(line, length, requiredLiteral.data(), m) == length)
        return;
    matchLine(line, length, lineOffset);
}

void TsearchScanner::matchLine(const unsigned char* line, std::size_t length,
                               std::int64_t lineOffset)
{
    // The first search is made even on an empty line; every further one starts right
    // after the previous hit, while that is inside the line.
    pMatcher->setText(std::string_view(reinterpret_cast<const char*>(line), length));
    std::size_t start = 0;
    do {
        const TRegexp::Tmatch match = pMatcher->find(start);
        if (!match.found())
            return;
        recordHit(lineOffset + match.position, match.position, std::size_t(match.length));
        start = std::size_t(match.position + match.length);
    } while (start < length);
}

void TsearchScanner::byteScan(std::size_t count)
{
    const unsigned char* data = readBuffer.get();
    const std::vector<unsigned char>& pattern = bytePattern;
    const std::size_t m = pattern.size();

    // Carried bytes first: each may start a hit that runs on into this read. They sit
    // in the carry buffer, followed by enough of the read to finish any such hit.
    std::size_t from = 0;  // where the read's own positions begin
    if (carryLength > 0) {
        unsigned char* window = carryBuffer.get();
        const std::size_t held = carryLength;
        const std::int64_t heldOffset = bufferOffset - std::int64_t(held);
        std::memcpy(window + held, data, std::min(count, m - 1));
        std::size_t counted = 0;
        std::size_t at = 0;
        carryLength = 0;
        while (at < held) {
            const std::size_t left = held + count - at;
            if (left >= m && std::memcmp(window + at, pattern.data(), m) == 0) {
                advance(window + counted, at - counted, heldOffset + std::int64_t(counted));
                counted = at;
                const std::int64_t offset = heldOffset + std::int64_t(at);
                recordHit(offset, offset - lines.lineStart, m);
                at += m;
                continue;
            }
            if (left < m && std::memcmp(window + at, pattern.data(), left) == 0) {
                advance(window + counted, at - counted, heldOffset + std::int64_t(counted));
                std::memmove(window, window + at, held - at);
                std::memcpy(window + held - at, data, count);
                carryLength = left;
                return;
            }
            ++at;
        }
        // Count the carried bytes, and the part of the read that a hit covered.
        const std::size_t heldEnd = std::min(at, held);
        advance(window + counted, heldEnd - counted, heldOffset + std::int64_t(counted));
        from = at - held;
        advance(data, from, bufferOffset);
    }

    std::size_t counted = from;
    std::size_t at = recordOccurrences(from, count, counted);
    // Fewer than m bytes remain from here on: the first position whose bytes begin the
    // pattern is carried to the next read.
    for (at = std::max(at, count >= m ? count - m + 1 : std::size_t{0}); at < count; ++at) {
        if (std::memcmp(data + at, pattern.data(), count - at) == 0) {
            advance(data + counted, at - counted, bufferOffset + std::int64_t(counted));
            std::memcpy(carryBuffer.get(), data + at, count - at);
            carryLength = count - at;
            return;
        }
    }
    advance(data + counted, count - counted, bufferOffset + std::int64_t(counted));
}

}  // namespace corvane
