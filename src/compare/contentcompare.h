#pragma once

// TcontentComparer: whether two files hold the same bytes. Only regular files are opened
// (platform/regularfile.h: nothing blocks on a FIFO or a device); files of different
// length are never read; equal lengths are read side by side in large chunks into two
// buffers that are allocated at the first comparison and kept for the following ones.
// When memory is short the buffers are made smaller step by step.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace corvane {

class TcontentComparer {
public:
    static constexpr std::size_t kStartBufferSize = std::size_t{1} << 20;
    static constexpr std::size_t kBufferStep = 2000;
    static constexpr std::size_t kSmallestBuffer = 2000;

    enum Toutcome {
        eCC_SAME,
        eCC_DIFFERENT,        // other bytes, or another length (see lengthDifference)
        eCC_NO_BUFFERS,       // not even the smallest buffers could be had
        eCC_SOURCE_UNOPENED,  // missing, not readable, or not a regular file
        eCC_AGAINST_UNOPENED,
        eCC_SOURCE_UNREAD,    // a read failed or came short of the length
        eCC_AGAINST_UNREAD,
        eCC_STOPPED,          // keepGoing said no between two chunks
    };

    // Gives a buffer of that many bytes, or null when there is no memory for it. Tests
    // replace it to show how the comparer copes with little memory.
    using Tallocator = std::function<std::unique_ptr<char[]>(std::size_t size)>;
    // Called after each chunk with the bytes compared so far in this comparison; false
    // stops it.
    using TkeepGoing = std::function<bool(std::uint64_t bytesCompared)>;

    TcontentComparer();
    explicit TcontentComparer(Tallocator allocator);

    // Compares the files at two host paths. On eCC_DIFFERENT because of the lengths,
    // lengthDifference is the sign of the source length minus the against length (1 or
    // -1); 0 otherwise.
    Toutcome compare(const std::string& sourceHostPath, const std::string& againstHostPath,
                     const TkeepGoing& keepGoing = {});
    int lengthDifference() const { return lastLengthDifference; }

    // The size of each buffer; 0 until the first comparison that reached the reading.
    std::size_t bufferSize() const { return size; }

private:
    bool allocateBuffers();

    Tallocator allocate;
    std::unique_ptr<char[]> sourceBuffer;
    std::unique_ptr<char[]> againstBuffer;
    std::size_t size = 0;
    int lastLengthDifference = 0;
};

}  // namespace corvane
