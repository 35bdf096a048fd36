/*
 * Copies a directory's listing into containers that grow in step, so a record can be rebuilt later
 * by its index.
 */
#include "platform/dirsnapshot.h"

namespace corvane {

void DirectorySnapshot::take(const DirectoryHandle& directory)
{
    clear();
    readable_ = directory.isReadable();
    otherFileSystem_ = directory.isOtherFileSystem();
    device_ = directory.device();
    directory.list([this](const DirectoryRecord& record) {
        statuses_.push_back(record);
        names_.append(record.name);
        nameEnds_.push_back(names_.size());
    });
}

DirectoryRecord DirectorySnapshot::operator[](std::size_t index) const
{
    DirectoryRecord record;
    static_cast<FileStatus&>(record) = statuses_[index];
    // Names lie back to back without separators: with ends 3 and 8, entry 1 starts at 3 and is 5
    // long.
    const std::size_t begin = index == 0 ? 0 : nameEnds_[index - 1];
    record.name = std::string_view(names_).substr(begin, nameEnds_[index] - begin);
    return record;
}

void DirectorySnapshot::clear()
{
    // Swapping with an empty temporary releases the memory, which clear() would keep.
    std::vector<FileStatus>().swap(statuses_);
    std::vector<std::size_t>().swap(nameEnds_);
    std::string().swap(names_);
    readable_ = otherFileSystem_ = false;
    device_ = 0;
}

}  // namespace corvane
