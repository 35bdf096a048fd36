#pragma once

// The not-ready prompt that guards every switch to a disk: while the disk cannot be read
// the user is asked whether to try again. Giving up releases a disk that is not ready; one
// that does not answer (its root gave no answer within the drive bound of drives.h) keeps
// the image it holds, since it may answer later, and only a disk without one is released.

class QWidget;

namespace corvane {

class Tdisk;
class TdiskManager;

// True once the disk is ready. False when the user gave up: the disk may then have been
// released from the manager and deleted, and must not be used again.
bool promptUntilReady(QWidget* owner, TdiskManager& manager, Tdisk* disk);

}  // namespace corvane
