/*
 * Compares two files chunk by chunk and ends at the first thing that settles the answer: a file
 * that does not open, unequal lengths, a short read, differing bytes or a stop. The buffers are
 * made before the files are opened, so lack of memory is reported ahead of a missing file. One
 * pair serves successive calls, so two comparisons must not run on one object at once.
 */
#include "compare/contentcompare.h"

#include "platform/regularfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace corvane {

namespace {

std::unique_ptr<char[]> allocateFromHeap(std::size_t size)
{
    return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

}  // namespace

TcontentComparer::TcontentComparer() : TcontentComparer(&allocateFromHeap) {}

TcontentComparer::TcontentComparer(Tallocator allocator) : allocate(std::move(allocator)) {}

bool TcontentComparer::allocateBuffers()
{
    // From the start size down in steps, to no less than the smallest size.
    for (std::size_t tried = kStartBufferSize;; tried -= kBufferStep) {
        sourceBuffer = allocate(tried);
        againstBuffer = sourceBuffer ? allocate(tried) : nullptr;
        if (sourceBuffer && againstBuffer) {
            size = tried;
            return true;
        }
        // The half that succeeded is given back too, so the next, smaller try can use its memory.
        sourceBuffer.reset();
        againstBuffer.reset();
        // Stops before the unsigned size could drop below the smallest: 1048576 goes down by 2000
        // to 4576, then 2576, the last size tried.
        if (tried < kSmallestBuffer + kBufferStep)
            break;
    }
    return false;
}

TcontentComparer::Toutcome TcontentComparer::compare(const std::string& sourceHostPath,
                                                     const std::string& againstHostPath,
                                                     const TkeepGoing& keepGoing)
{
    lastLengthDifference = 0;
    if (size == 0 && !allocateBuffers())
        return eCC_NO_BUFFERS;

    RegularFileReader source;
    if (!source.open(sourceHostPath))
        return eCC_SOURCE_UNOPENED;
    RegularFileReader against;
    if (!against.open(againstHostPath))
        return eCC_AGAINST_UNOPENED;
    if (source.size() != against.size()) {
        lastLengthDifference = source.size() > against.size() ? 1 : -1;
        return eCC_DIFFERENT;
    }

    const auto length = static_cast<std::uint64_t>(source.size());
    std::uint64_t compared = 0;
    while (compared < length) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(size, length - compared));
        if (source.read(sourceBuffer.get(), chunk) != chunk)
            return eCC_SOURCE_UNREAD;
        if (against.read(againstBuffer.get(), chunk) != chunk)
            return eCC_AGAINST_UNREAD;
        if (std::memcmp(sourceBuffer.get(), againstBuffer.get(), chunk) != 0)
            return eCC_DIFFERENT;
        compared += chunk;
        // Not asked after the last chunk, so a comparison that reached the end counts as the same,
        // not as stopped.
        if (keepGoing && compared < length && !keepGoing(compared))
            return eCC_STOPPED;
    }
    return eCC_SAME;
}

}  // namespace corvane
