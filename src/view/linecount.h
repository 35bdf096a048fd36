#pragma once

// TlineCounter: runs over the reads of a file, one after the other, and records the start
// of every line in a TlineIndex, as fast as the file can be read. Lines end as the text
// view reads them (NUL, CR, LF; CR LF is one line end, also when a read ends between the
// two), and a line longer than the line buffer is cut where reading it cuts it: every
// 16320 bytes while more than 16383 bytes of it are left.
//
// The bytes are classified 64 at a time into bit masks, with AVX2 where the processor has
// it; a block without a CR, a long line or a line the index keeps costs a count of its
// bits, so the work per byte is a few vector instructions.

#include <cstddef>
#include <cstdint>

namespace corvane {

class TlineIndex;

class TlineCounter {
public:
    static constexpr std::int64_t kMaxLineLength = 16383;
    static constexpr std::int64_t kCutLength = 16320;

    // Which instructions classify the bytes: the best the processor has, or plain C++.
    enum Tinstructions { eLCI_BEST, eLCI_PORTABLE };

    // Counting goes on from line `next` - 1, which begins at `lineBegin`: the next line
    // end found makes line `next` begin after it.
    TlineCounter(TlineIndex& index, std::int64_t next, std::int64_t lineBegin,
                 Tinstructions instructions = eLCI_BEST);

    // The `count` bytes of one read, whose first byte is at file offset `offset`; reads
    // come in file order without gaps.
    void addRead(const unsigned char* data, std::size_t count, std::int64_t offset);
    // The file ended after the last read: records what a pending CR and a long last line
    // still owe.
    void endOfFile(std::int64_t fileSize);

    // The number of the next line to be recorded, and where the line before it begins.
    std::int64_t nextLine() const { return next; }
    std::int64_t lineStart() const { return lineBegin; }
    // The last read ended with a CR whose line end is not settled yet.
    bool crPending() const { return pendingCr; }

    // Masks of one block of 64 bytes: every line-end byte, the CRs, the LFs.
    struct Tmasks {
        std::uint64_t ends;
        std::uint64_t cr;
        std::uint64_t lf;
    };
    // The line-end bytes of a block, and whether it holds a CR.
    struct TquickMasks {
        std::uint64_t ends;
        bool anyCr;
    };

private:
    void scanPortable(const unsigned char* data, std::size_t count, std::int64_t offset);
    void scanAvx2(const unsigned char* data, std::size_t count, std::int64_t offset);
    bool quickBlock(const TquickMasks& masks, std::size_t base, std::int64_t offset);
    void block(const Tmasks& masks, const unsigned char* data, std::size_t base,
               std::size_t count, std::int64_t offset);
    void lineEnd(std::int64_t end, std::int64_t nextStart);
    void record(std::int64_t start);
    void cut(std::int64_t end);

    TlineIndex& index;
    std::int64_t next;
    std::int64_t lineBegin;
    std::int64_t slotMask;     // the index's interval - 1
    std::uint64_t crCarry = 0;  // the byte before the block was a CR
    bool pendingCr = false;
    bool vectorised = true;
};

}  // namespace corvane
