#pragma once

// Fills the command table with the operation of every command the program has: the one
// place where the browsing windows' commands meet the libraries that carry them out.

namespace corvane {

class TcommandTable;

void fillCommandTable(TcommandTable& table);

}  // namespace corvane
