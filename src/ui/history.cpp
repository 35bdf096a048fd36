#include "ui/history.h"

#include "platform/atomicfile.h"

#include <fstream>

namespace corvane {

namespace {

bool fitsOnALine(const std::string& entry)
{
    return !entry.empty() && entry.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

void Thistory::add(const std::string& entry)
{
    if (!empty() && head()->value == entry)
        return;
    if (const Tnode* node = find(entry))
        remove(node);
    addAtHead(entry);
    while (count() > limit())
        remove(tail());
}

void Thistory::load(const std::string& path)
{
    clear();
    std::ifstream stream(path, std::ios::binary);
    std::string line;
    while (count() < limit() && std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        if (line.size() > kLineMax)
            line.resize(kLineMax);
        addAtTail(line);
    }
}

bool Thistory::save(const std::string& path) const
{
    std::string contents;
    std::size_t written = 0;
    for (const std::string& entry : *this) {
        if (written == limit())
            break;
        if (!fitsOnALine(entry))
            continue;
        contents += entry + "\r\n";
        ++written;
    }
    return replaceFileContents(path, contents);
}

}  // namespace corvane
