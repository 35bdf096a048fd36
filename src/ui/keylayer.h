#pragma once

// The key layer: one application-wide event filter through which every key press of the
// program passes, as key messages (keys.h), in this order:
//
//   1. the key hook (the F1 help hook): it sees each key down and may swallow the key;
//   2. PreProcessMsg of the focused window, then of each parent in turn up to and
//      including its top-level window (frame or dialog); the first that returns true
//      ends the message's journey;
//   3. the focused window's own handler (Twindow::EvKeyDown, EvChar, EvSysKeyDown,
//      EvSysChar).
//
// A press that gives a key down and a character offers the key down first; when a
// PreProcessMsg takes the key down, the character is not produced. When the focused
// widget is not a Twindow (an edit or button of a dialog), steps 1 and 2 still run and
// Qt then handles the press as usual.
//
// Qt shows an application filter each press twice, for the QWindow and for the widget;
// the layer acts on the delivery to the focused widget only, so nothing is seen twice.

#include "ui/keys.h"

#include <functional>

namespace corvane {

// Installs the filter on the running QApplication; later calls do nothing. Returns false
// when there is no QApplication to install it on.
bool installKeyLayer();
void removeKeyLayer();
bool keyLayerInstalled();

// The key hook sees every key down (plain and system) before any window; returning true
// swallows the whole key press.
using TkeyHook = std::function<bool(const TkeyMsg& msg)>;

// Installs the hook, replacing any other. Returns false, installing nothing, when the key
// layer is not installed.
bool setKeyHook(TkeyHook hook);
void clearKeyHook();
bool keyHookInstalled();

}  // namespace corvane
