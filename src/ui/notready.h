#pragma once

// The question put when a drive cannot be read: "There is no disk in drive A:." for a
// drive that is not ready, "Drive S: does not answer." for one whose root did not answer,
// each followed by "Do you wish to try again?".

#include "model/disk.h"

class QWidget;

namespace corvane {

// Asks it for the drive of that letter; true when the user wants to try again.
bool askToTryAgain(QWidget* owner, char letter, TdiskReadiness readiness);

}  // namespace corvane
