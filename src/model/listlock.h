#pragma once

// Scoped holds on a file list's reader-writer lock, for the windows that read or fill a
// list one step at a time: the lock is taken for the scope and given back at its end.
//
//   {
//       TlistLock read(list, eSLT_READ);
//       count = list.count();
//   }

#include "model/filelist.h"

namespace corvane {

class TlistLock {
public:
    TlistLock(TfileList& list, TsynchLockType type) : list(list), type(type) { list.lock(type); }
    ~TlistLock() { list.unlock(type); }
    TlistLock(const TlistLock&) = delete;
    TlistLock& operator=(const TlistLock&) = delete;

private:
    TfileList& list;
    TsynchLockType type;
};

// The number of entries, read under the read lock.
inline int lockedCount(TfileList& list)
{
    TlistLock read(list, eSLT_READ);
    return list.count();
}

// The entry at index, read under the read lock; null when index is outside the list.
inline TfileEntry* lockedEntry(TfileList& list, int index)
{
    TlistLock read(list, eSLT_READ);
    if (index < 0 || index >= list.count())
        return nullptr;
    return list[index];
}

}  // namespace corvane
