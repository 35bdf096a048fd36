#pragma once

// Names on disk are bytes. nameText shows them as text: decoded with the locale's
// character encoding, each byte that does not start a valid character becoming U+FFFD.
// Characters that would move or break a line of drawn text (control characters and the
// bidirectional overrides) are shown as U+FFFD too, so a name always draws as one line
// in place. Any byte sequence is safe.

#include <QString>

#include <string_view>

namespace corvane {

QString nameText(std::string_view bytes);

}  // namespace corvane
