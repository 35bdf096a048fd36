#pragma once

// The window layer: what the program's windows and dialogs need from Qt, in the terms the
// windows speak (key messages, registered messages, message boxes, dialogs). Include this
// header, or the one module you use.
//
// Headers
//   ui/window.h      Twindow (a QWidget that takes keys), TwindowBase, findHelpContext
//   ui/keys.h        TkeyMsg, the virtual keys eVK_..., ctrlHeld() and altHeld()
//   ui/keylayer.h    installKeyLayer (done once by the application), setKeyHook (F1 hook)
//   ui/messages.h    "GetHelpContextMsg", "HelpRequestedMsg", "FileWndSelChangeMsg",
//                    "ActivateWaitForAppMsg" as Qt events, and the helpers that send them
//   ui/dialogs.h     messageBox, execDialog, Tdialog, the seam TdialogSeam
//   ui/validators.h  TfilterValidator ("Invalid character in input"), TrangeValidator
//   ui/hourglass.h   ThourGlass, the scoped wait cursor
//   ui/progress.h    Tprogress, the progress window of long work with its Cancel and Esc
//   ui/nametext.h    nameText: on-disk name bytes as displayable text
//
// A window that takes keys derives from Twindow and overrides what it needs:
//
//   class TfileWindow : public Twindow {
//       bool PreProcessMsg(const TkeyMsg& msg) override;  // before any handler; true = taken
//       void EvKeyDown(const TkeyMsg& msg) override;      // msg.key: eVK_DOWN, eVK_F6...
//       void EvChar(const TkeyMsg& msg) override;         // msg.key: 'T', 20 with msg.ctrl...
//       void EvSysChar(const TkeyMsg& msg) override;      // Alt letters, in the case typed
//       void EvGetHelpContext(std::uint32_t& context) override { context = 150; }
//   };
//
// Every key press passes the F1 hook, then PreProcessMsg of the focused window and each
// parent up to the top-level window, then the focused window's own handler. The focused
// window is QApplication::focusWidget(): call setFocus() on the window that should have
// the keyboard (and give it a focus policy if clicks should focus it). "While Ctrl is
// held at that moment" is msg.ctrl; timers read ctrlHeld() and altHeld(). A class that
// derives from another QWidget and TwindowBase calls dispatchRegisteredMessage first in
// its event() override to receive the registered messages.
//
// Messages and dialogs always go through the seam:
//
//   if (messageBox(this, "Delete '" + path + "'?", "TdiskWindow::deleteFile", eMI_QUESTION,
//                  eMB_YESNO) != eMA_YES)
//       return;
//   TgotoLineDialog dialog(this, lineCount);     // a Tdialog: SetupWindow, CanClose
//   if (execDialog(dialog) == QDialog::Accepted)
//       goToLine(dialog.line());
//
// A test scripts them with TscriptedSeam (tests/support/scriptedseam.h):
//
//   TscriptedSeam seam;
//   seam.answer(eMA_YES);
//   seam.onDialog([](QDialog& d) { ...fill its controls...; return TscriptedSeam::pressOk(d); });
//   ...
//   EXPECT_EQ(seam.messages()[0].caption, "TdiskWindow::deleteFile");
//
// and sends real key presses with test::sendKey (tests/support/keysender.h).

#include "ui/dialogs.h"
#include "ui/hourglass.h"
#include "ui/keylayer.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/nametext.h"
#include "ui/progress.h"
#include "ui/validators.h"
#include "ui/window.h"
