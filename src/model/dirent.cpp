/*
 * Keeps the image of a disk's directories as a tree: each entry owns a sorted list of its
 * sub-directories and a list of its files, and leaves the reading itself to TlogWalk. A null
 * sub-directory list marks a directory as not logged, and the operations here test for that before
 * they work on the contents. The sorted list is an array whose first `settled_` entries are in
 * order, with appended ones behind them until `settle` merges them. Paths run from the root down,
 * lower-case names for the program and on-disk names for the host.
 */
#include "model/dirent.h"
#include "platform/ascii.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "model/disk.h"
#include "model/fileent.h"
#include "model/filelist.h"
#include "model/logwalk.h"
#include "platform/assertion.h"
#include "platform/dirlist.h"
#include "platform/heap.h"

namespace corvane {

namespace {

bool nameBefore(const TdirEntry* a, const TdirEntry* b) { return a->name < b->name; }

}  // namespace

// ---- TdirSortedList ----

TdirSortedList::~TdirSortedList()
{
    flush();
    delete[] items_;
}

void TdirSortedList::deleteEntry(TdirEntry* entry) { delete entry; }

bool TdirSortedList::reallocate(int capacity)
{
    // The new array is obtained before the old one is touched, so a failed allocation leaves the
    // list as it was.
    auto** items = new (std::nothrow) TdirEntry*[static_cast<std::size_t>(capacity)];
    if (items == nullptr)
        return false;
    if (count_ > 0)
        std::memcpy(items, items_, sizeof(TdirEntry*) * static_cast<std::size_t>(count_));
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
    return true;
}

// One entry at a time, the capacity goes 6, 11, 16, 24.
bool TdirSortedList::reserve(int needed)
{
    if (needed <= capacity_)
        return true;
    // Room for six at first, then half as much again (at least five more) each time.
    return reallocate(capacity_ == 0 ? std::max(needed, 6)
                                     : std::max(needed, capacity_ + std::max(5, capacity_ / 2)));
}

void TdirSortedList::shrinkToFit()
{
    if (count_ == capacity_)
        return;
    if (count_ > 0) {
        reallocate(count_);  // keeps the larger array when memory runs out
        return;
    }
    delete[] items_;
    items_ = nullptr;
    capacity_ = 0;
}

bool TdirSortedList::add(TdirEntry* entry)
{
    // The scan below stops at the first name that is not greater, which finds the right gap only
    // when the whole array is sorted.
    settle();
    if (!reserve(count_ + 1))
        return false;
    int gap = count_;
    while (gap > 0 && items_[gap - 1]->name > entry->name) {
        items_[gap] = items_[gap - 1];
        --gap;
    }
    items_[gap] = entry;
    settled_ = ++count_;
    return true;
}

bool TdirSortedList::append(TdirEntry* entry)
{
    if (!reserve(count_ + 1))
        return false;
    items_[count_++] = entry;
    return true;
}

void TdirSortedList::settle()
{
    if (settled_ == count_)
        return;
    // Both steps keep equal names in order, settled ones first: with "a", "c" settled and "c", "b"
    // appended, the tail becomes "b", "c" and the merge gives "a", "b", "c", "c", the old "c"
    // before the new.
    std::stable_sort(items_ + settled_, items_ + count_, nameBefore);
    std::inplace_merge(items_, items_ + settled_, items_ + count_, nameBefore);
    settled_ = count_;
}

int TdirSortedList::find(std::string_view name) const
{
    const auto first = std::lower_bound(
        items_, items_ + settled_, name,
        [](const TdirEntry* entry, std::string_view wanted) { return entry->name < wanted; });
    if (first == items_ + settled_ || (*first)->name != name)
        return -1;
    return static_cast<int>(first - items_);
}

int TdirSortedList::findOnDisk(std::string_view name, std::string_view diskName) const
{
    // `find` gives the first of several equal names, so stepping forward meets them all; its -1
    // ends the loop at once.
    for (int index = find(name); index >= 0 && index < settled_ && items_[index]->name == name;
         ++index) {
        if (items_[index]->diskName == diskName)
            return index;
    }
    return -1;
}

TdirEntry* TdirSortedList::detach(int index)
{
    TdirEntry* entry = items_[index];
    std::move(items_ + index + 1, items_ + count_, items_ + index);
    --count_;
    // With 3 of 5 entries settled, detaching index 1 leaves 2 of 4 settled, while detaching index
    // 4 leaves 3 of 4.
    if (index < settled_)
        --settled_;
    return entry;
}

void TdirSortedList::flush()
{
    // The array itself stays allocated for the next filling.
    std::for_each(items_, items_ + count_, deleteEntry);
    count_ = settled_ = 0;
}

// ---- TdirEntry ----

TdirEntry::TdirEntry(TdirEntry* parent, std::string_view entryName, std::int32_t entryLevel,
                     Tdisk* disk)
    : name(lowerAscii(entryName)), level(entryLevel), pParent(parent), pDisk(disk)
{
    if (parent == nullptr) {
        // Drive index 2 and the name "\" give "c:\".
        path = disk != nullptr ? std::string(1, static_cast<char>('a' + disk->driveIndex)) + ":"
                               : std::string();
        path += name;
        return;
    }
    diskName = entryName;
    // A root's path already ends in "\", so "c:\" and "save" give "c:\save", and only deeper
    // levels add a separator.
    const bool separated = !parent->path.empty() && parent->path.back() == '\\';
    path.reserve(parent->path.size() + (separated ? 0 : 1) + name.size());
    path += parent->path;
    if (!separated)
        path += '\\';
    path += name;
}

TdirEntry::~TdirEntry()
{
    delete pDirsSorted;
    delete pFiles;
}

Tdisk* TdirEntry::disk() const
{
    const TdirEntry* root = this;
    while (root->pParent != nullptr)
        root = root->pParent;
    return root->pDisk;
}

std::string TdirEntry::hostPath() const
{
    // Built from the root down without recursion: a tree may be thousands of levels deep.
    std::vector<const TdirEntry*> chain;
    const TdirEntry* root = this;
    for (; root->pParent != nullptr; root = root->pParent)
        chain.push_back(root);
    std::string host = root->pDisk != nullptr ? root->pDisk->hostDirectory : std::string();
    for (auto entry = chain.rbegin(); entry != chain.rend(); ++entry) {
        // A host directory of "/" gets no second slash, and an empty one still yields an absolute
        // path.
        if (host.empty() || host.back() != '/')
            host += '/';
        host += (*entry)->diskName;
    }
    return host;
}

void TdirEntry::emptyFiles()
{
    pFiles->lock(eSLT_WRITE);
    pFiles->flush();
    pFiles->unlock(eSLT_WRITE);
}

void TdirEntry::release()
{
    if (pDirsSorted == nullptr)
        return;
    pDirsSorted->flush();
    if (pFiles != nullptr)
        emptyFiles();
}

void TdirEntry::forget()
{
    // Nulling the pointers is what makes the directory read as not logged, unlike `release`, which
    // keeps both lists.
    delete pDirsSorted;
    pDirsSorted = nullptr;
    delete pFiles;
    pFiles = nullptr;
}

void TdirEntry::addFile(const DirectoryRecord& record)
{
    // Taken before the add, so it is the number of files already listed.
    const int naturalIndex = pFiles->count();
    TfileEntry* pFile = TfileEntry::create(this, record, naturalIndex);
    CORVANE_ASSERT(pFile != 0, DIRENT);
    pFiles->add(pFile);
}

// The public operations that free entries hand the freed memory back to the system when
// it is a large part of the heap (a release, or a relog that lost much).

int TdirEntry::log(int flags, TlogProgress* progress)
{
    int result = 1;
    if (flags == 0)
        release();
    else
        result = TlogWalk(TlogWalk::eLW_LOG, flags, progress).run(*this);
    returnFreedMemory();
    return result;
}

TdirEntry* TdirEntry::addSubDirectory(std::string_view subName)
{
    if (pDirsSorted == nullptr)
        return nullptr;
    TdirEntry* pDir = new (std::nothrow) TdirEntry(this, subName, level + 1, nullptr);
    CORVANE_ASSERT(pDir != 0, DIRENT);
    pDir->log(0x3);
    // A list that could not grow has not taken ownership, so the new entry is deleted here.
    if (!pDirsSorted->add(pDir)) {
        delete pDir;
        return nullptr;
    }
    return pDir;
}

void TdirEntry::refresh(int recurse, TlogProgress* progress)
{
    if (pDirsSorted == nullptr)
        return;
    TlogWalk(TlogWalk::eLW_REFRESH, recurse, progress).run(*this);
    returnFreedMemory();
}

void TdirEntry::forgetBranch()
{
    forget();
    returnFreedMemory();
}

}  // namespace corvane
