#pragma once

// Reading a regular file at chosen offsets. The file is opened non-blocking and its type
// checked on the descriptor itself, so a FIFO, device, socket or directory is refused
// before anything could wait on it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

class PositionedReader {
public:
    PositionedReader() = default;
    ~PositionedReader();
    PositionedReader(const PositionedReader&) = delete;
    PositionedReader& operator=(const PositionedReader&) = delete;

    // Opens a host path for reading; false when it cannot be opened or is not a regular
    // file. A reader already open is closed first.
    bool open(const std::string& hostPath);
    void close();
    bool isOpen() const { return descriptor >= 0; }

    // The file's length when it was opened.
    std::int64_t size() const { return length; }

    // Reads exactly `count` bytes starting at `offset`; false on an error or when the
    // file ends first.
    bool readAt(std::int64_t offset, void* buffer, std::size_t count);

private:
    int descriptor = -1;
    std::int64_t length = 0;
};

}  // namespace corvane
