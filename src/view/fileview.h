#pragma once

// TfileView: what the viewer asks of each of its three views (text, binary, graphic). The
// viewer shows one view at a time over the same file entry and hands a position in the
// file from the view it leaves to the view it shows, so that switching views stays at the
// same place in the file where that makes sense.
//
//   activate(flag, entry, position)   show entry; another entry than before is opened
//                                     anew; the same entry keeps the view's state, and a
//                                     position of 0 or more moves the view there
//   deactivate()                      close the file, forget the entry and the hits
//   carriedPosition()                 the file offset to hand on, or -1 for none
//   hintMode()                        the hint window's mode while the view has the
//                                     keyboard (the viewer sets it when the view gets it)
//
// The entry belongs to the logged tree and is borrowed: a view never keeps it past
// deactivate(), and deactivate() does not read it, so the viewer can let go of entries
// that are about to be freed.

#include <cstdint>

class QWidget;

namespace corvane {

class TfileEntry;

class TfileView {
public:
    virtual ~TfileView() = default;

    // The view's window, a child of the viewer.
    virtual QWidget* viewWidget() = 0;
    // `severalDirectories`: the list spans several directories, and file contents are
    // drawn in the colour of such lists.
    virtual void activate(bool severalDirectories, TfileEntry* entry,
                          std::int64_t carriedPosition) = 0;
    virtual void deactivate() = 0;
    virtual std::int64_t carriedPosition() = 0;
    virtual std::int32_t hintMode() const = 0;
};

}  // namespace corvane
