#include "model/filelist.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "model/dirent.h"
#include "model/fileent.h"
#include "platform/assertion.h"

namespace corvane {

namespace {

// The most room an emptied list keeps for the entries to come.
constexpr int kKeptRoom = 4096;

template <typename T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareBytes(std::string_view a, std::string_view b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int compareDirectoryPaths(const TfileEntry& a, const TfileEntry& b)
{
    if (a.pDir == b.pDir)
        return 0;
    const std::string_view pathA = a.pDir != nullptr ? std::string_view(a.pDir->path) : "";
    const std::string_view pathB = b.pDir != nullptr ? std::string_view(b.pDir->path) : "";
    return compareBytes(pathA, pathB);
}

int compareKeys(const TfileEntry& a, const TfileEntry& b, std::uint32_t key)
{
    switch (key) {
    case kSortExtension:
        return compareBytes(a.extension(), b.extension());
    case kSortDateTime:
        return threeWay(a.writeTime, b.writeTime);
    case kSortSize:
        return threeWay(a.size, b.size);
    case kSortNatural:
        return threeWay(a.naturalIndex, b.naturalIndex);
    default:
        return 0;
    }
}

// What the sort compares first, packed into integers so that most comparisons touch only
// the array being sorted: the rank of the directory's path, the key, and the first
// eight bytes of the name. An extension is packed as its first eight bytes, so two equal
// packed keys mean equal extensions only when both are whole (`keyWhole`); otherwise the
// entries themselves are compared, as they are when all three are equal.
struct SortItem {
    std::uint64_t group = 0;
    std::uint64_t key = 0;
    std::uint64_t namePrefix = 0;
    TfileEntry* entry = nullptr;
    bool keyWhole = true;
};

// The first eight bytes, big-endian, padded with zeros: orders as the byte strings do,
// since no name holds a zero byte.
std::uint64_t prefixOf(std::string_view text)
{
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
    return prefix;
}

std::uint64_t keyOf(const TfileEntry& entry, std::uint32_t key)
{
    switch (key) {
    case kSortExtension:
        return prefixOf(entry.extension());
    case kSortDateTime:
        return entry.writeTime;
    case kSortSize:
        return entry.size;
    case kSortNatural:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(entry.naturalIndex) - INT32_MIN);
    default:
        return 0;
    }
}

std::string_view pathOf(const TdirEntry* dir) { return dir != nullptr ? std::string_view(dir->path) : ""; }

template <typename T>
std::unique_ptr<T[]> tryAllocate(std::size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// Gives every item the rank of its directory's path among the paths of the list;
// directories of equal paths share a rank. False when memory runs out.
bool rankDirectories(SortItem* items, std::size_t count)
{
    std::sort(items, items + count,
              [](const SortItem& a, const SortItem& b) { return a.entry->pDir < b.entry->pDir; });
    std::size_t dirCount = 0;
    for (std::size_t i = 0; i < count; ++i)
        dirCount += i == 0 || items[i].entry->pDir != items[i - 1].entry->pDir;
    auto dirs = tryAllocate<const TdirEntry*>(dirCount);
    auto byPath = tryAllocate<std::uint32_t>(dirCount);
    auto ranks = tryAllocate<std::uint64_t>(dirCount);
    if (!dirs || !byPath || !ranks)
        return false;
    for (std::size_t i = 0, d = 0; i < count; ++i) {
        if (i == 0 || items[i].entry->pDir != items[i - 1].entry->pDir)
            dirs[d++] = items[i].entry->pDir;
    }
    for (std::uint32_t d = 0; d < dirCount; ++d)
        byPath[d] = d;
    std::sort(byPath.get(), byPath.get() + dirCount, [&](std::uint32_t a, std::uint32_t b) {
        return pathOf(dirs[a]) < pathOf(dirs[b]);
    });
    std::uint64_t rank = 0;
    for (std::size_t i = 0; i < dirCount; ++i) {
        if (i > 0 && pathOf(dirs[byPath[i]]) != pathOf(dirs[byPath[i - 1]]))
            ++rank;
        ranks[byPath[i]] = rank;
    }
    for (std::size_t i = 0, d = 0; i < count; ++i) {
        if (i > 0 && items[i].entry->pDir != items[i - 1].entry->pDir)
            ++d;
        items[i].group = ranks[d];
    }
    return true;
}

// Sorts the entries under the criteria in O(n log n). False, with nothing changed, when
// the memory for the keys is not there.
bool sortByKeys(TfileEntry** entries, std::size_t count, TsortCriteria criteria)
{
    auto items = tryAllocate<SortItem>(count);
    if (!items)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        items[i].entry = entries[i];
        items[i].key = keyOf(*entries[i], criteria.key());
        items[i].keyWhole = criteria.key() != kSortExtension || entries[i]->extension().size() <= 8;
        items[i].namePrefix = prefixOf(entries[i]->name());
    }
    if (criteria.pathIncluded() && !rankDirectories(items.get(), count))
        return false;
    const TsortCriteria upward(criteria.value | kSortAscending);
    const auto before = [upward](const SortItem& a, const SortItem& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.key != b.key)
            return a.key < b.key;
        if (a.keyWhole && b.keyWhole && a.namePrefix != b.namePrefix)
            return a.namePrefix < b.namePrefix;
        return TfileList::compare(*a.entry, *b.entry, upward) < 0;
    };
    if (criteria.ascending())
        std::sort(items.get(), items.get() + count, before);
    else
        std::sort(items.get(), items.get() + count,
                  [&before](const SortItem& a, const SortItem& b) { return before(b, a); });
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = items[i].entry;
    return true;
}

}  // namespace

TfileList::TfileList(int capacity, bool owning, EventFactory makeEvent)
    : Tsynch(makeEvent), ownsEntries(owning), capacity_(std::max(capacity, 0) + 1)
{
}

TfileList::~TfileList()
{
    flush();
    delete[] items_;
}

void TfileList::reallocate(int capacity)
{
    closeGap();
    auto** items = new (std::nothrow) TfileEntry*[static_cast<std::size_t>(capacity)];
    CORVANE_ASSERT(items != 0, fileent);
    if (count_ > 0)
        std::memcpy(items, items_, sizeof(TfileEntry*) * static_cast<std::size_t>(count_));
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
}

void TfileList::closeGap()
{
    if (gapLength_ == 0)
        return;
    std::move(items_ + gapStart_ + gapLength_, items_ + count_ + gapLength_, items_ + gapStart_);
    gapStart_ = gapLength_ = 0;
}

TfileEntry** TfileList::closedItems()
{
    closeGap();
    return items_;
}

void TfileList::add(TfileEntry* entry)
{
    closeGap();
    if (items_ == nullptr)
        reallocate(capacity_);
    else if (count_ == capacity_)
        // Ten more at a time while the list is small, half as much again once it is large,
        // so that a directory of many files fills in linear time.
        reallocate(capacity_ + std::max(10, capacity_ / 2));
    items_[count_++] = entry;
}

void TfileList::shrinkToFit()
{
    closeGap();
    if (items_ == nullptr || count_ == capacity_)
        return;
    if (count_ > 0) {
        reallocate(count_);
        return;
    }
    delete[] items_;
    items_ = nullptr;
    capacity_ = 11;
}

int TfileList::indexOfSame(const TfileEntry& entry) const
{
    for (int index = 0; index < count_; ++index) {
        if (*(*this)[index] == entry)
            return index;
    }
    return -1;
}

bool TfileList::removeAt(int index, bool deleteEntry)
{
    if (index < 0 || index >= count_)
        return false;
    // Move the gap to index: only the entries between the old place and the new one move.
    if (gapLength_ == 0) {
        gapStart_ = index;
    } else if (index < gapStart_) {
        std::move_backward(items_ + index, items_ + gapStart_, items_ + gapStart_ + gapLength_);
        gapStart_ = index;
    } else if (index > gapStart_) {
        std::move(items_ + gapStart_ + gapLength_, items_ + index + gapLength_, items_ + gapStart_);
        gapStart_ = index;
    }
    TfileEntry* removed = items_[gapStart_ + gapLength_];
    ++gapLength_;
    --count_;
    if (gapStart_ == count_)
        gapStart_ = gapLength_ = 0;  // nothing follows the gap: the array is in order
    if (deleteEntry)
        delete removed;
    return true;
}

int TfileList::removeEntries(const TfileEntry* const* entries, std::size_t count, bool deleteEntries)
{
    TfileEntry** items = closedItems();
    const std::less<const TfileEntry*> before;
    int kept = 0;
    for (int index = 0; index < count_; ++index) {
        TfileEntry* entry = items[index];
        if (!std::binary_search(entries, entries + count, entry, before)) {
            items[kept++] = entry;
            continue;
        }
        if (deleteEntries)
            delete entry;
    }
    const int removed = count_ - kept;
    count_ = kept;
    return removed;
}

void TfileList::flush()
{
    TfileEntry** items = closedItems();
    if (ownsEntries)
        std::for_each(items, items + count_, [](TfileEntry* entry) { delete entry; });
    count_ = 0;
    sortKey = TsortCriteria();
    // A list that held many entries gives its room back: a window's list that showed every
    // file of a large disk would otherwise keep it after the disk was released.
    if (capacity_ > kKeptRoom)
        shrinkToFit();
}

int TfileList::compare(const TfileEntry& a, const TfileEntry& b, TsortCriteria criteria)
{
    int result = 0;
    if (criteria.pathIncluded())
        result = compareDirectoryPaths(a, b);
    if (result == 0)
        result = compareKeys(a, b, criteria.key());
    if (result == 0)
        result = std::strcmp(a.nameCString(), b.nameCString());  // unsigned bytes
    return criteria.ascending() ? result : -result;
}

void TfileList::sort(TsortCriteria criteria, bool force)
{
    lock(eSLT_READPROMOTE);
    if (criteria == sortKey && !force) {
        unlock(eSLT_READPROMOTE);
        return;
    }
    const auto before = [criteria](const TfileEntry* a, const TfileEntry* b) {
        return compare(*a, *b, criteria) < 0;
    };
    // A gap left by removals is closed under the write lock only: readers may be reading.
    if (gapLength_ == 0 && std::is_sorted(items_, items_ + count_, before)) {
        // The holder of read-promote is the only one that may change the list.
        sortKey = criteria;
        unlock(eSLT_READPROMOTE);
        return;
    }
    promote();
    sortKey = criteria;
    TfileEntry** items = closedItems();
    if (!std::is_sorted(items, items + count_, before) &&
        !sortByKeys(items, static_cast<std::size_t>(count_), criteria))
        std::sort(items, items + count_, before);
    unlock(eSLT_WRITE);
}

TfileListIter::TfileListIter(TfileList& list) : list_(list)
{
    list_.lock(eSLT_READ);
    end_ = list_.count();
}

TfileListIter::~TfileListIter() { list_.unlock(eSLT_READ); }

}  // namespace corvane
