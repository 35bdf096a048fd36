#pragma once

// Reading a regular file, in sequence or at chosen offsets, without ever blocking on open: the file is opened non-blocking
// and checked on its descriptor, so a FIFO, a device, a socket or a directory is refused
// before anything waits on it, and no rename between a check and the open can slip one in.

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

enum class RegularFileError {
    none,
    notFound,    // no such file, or a component of the path is missing
    denied,      // permission refused
    notRegular,  // a directory, FIFO, device or socket
    failed,      // any other system failure
};

class RegularFileReader {
public:
    RegularFileReader() = default;
    ~RegularFileReader();
    RegularFileReader(RegularFileReader&& other) noexcept;
    RegularFileReader& operator=(RegularFileReader&& other) noexcept;
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // Opens `path` (a host path of any length) for reading; a reader already open is
    // closed first.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return descriptor >= 0; }
    RegularFileError error() const { return lastError; }

    // Reads up to `count` bytes, retrying interrupted and partial reads; fewer bytes
    // than asked only at the end of the file or on a read error.
    std::size_t read(void* buffer, std::size_t count);

    // Reads exactly `count` bytes starting at `offset`, leaving the sequential position
    // alone; false on a read error or when the file ends first.
    bool readAt(std::int64_t offset, void* buffer, std::size_t count);

    // The file's size when it was opened.
    std::int64_t size() const { return fileSize; }

    // Hands the open descriptor (blocking mode restored) to the caller, who closes it.
    int releaseDescriptor();

private:
    int descriptor = -1;
    std::int64_t fileSize = 0;
    RegularFileError lastError = RegularFileError::none;
};

}  // namespace corvane
