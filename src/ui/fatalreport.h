#pragma once

namespace corvane {

// Routes fatal assertions to a message box as well as standard error, once a
// QApplication exists.
void installFatalMessageBox();

}  // namespace corvane
