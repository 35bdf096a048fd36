#pragma once

// The not-ready prompt that guards every switch to a disk: while the disk cannot be read
// the user is asked whether to try again; giving up releases the disk.

class QWidget;

namespace corvane {

class Tdisk;
class TdiskManager;

// True once the disk is ready. False when the user gave up: the disk has then been
// released from the manager and deleted, and must not be used again.
bool promptUntilReady(QWidget* owner, TdiskManager& manager, Tdisk* disk);

}  // namespace corvane
