#pragma once

// The sectioned profile file (corvane.ini) with the semantics of the classic profile
// functions:
// - section and key names compare without regard to ASCII letter case; the first
//   section and the first key of a name count;
// - blanks around names and values are ignored, and one pair of matching quotes around
//   a value is taken off;
// - lines starting with ';' or '#' are comments;
// - a missing file, section or key gives the default;
// - writing one key changes that key's line only (or adds it at the end of its section,
//   or adds the section at the end of the file) and keeps every other line, comment and
//   unknown section as it was. The file is written to a temporary file that is then
//   renamed over it, so an interrupted write never leaves a truncated file;
// - a UTF-8 byte-order mark at the start of the file is skipped when reading and kept
//   when writing.
//
// Each file is parsed once and kept in memory; it is read again only when it changed on
// disk. A write reads the file again first when it changed, so an edit made by hand while
// the program runs is kept. Reading and writing the file are steps with a bound on a helper
// thread (see settingsfile.h): while its folder does not answer, keys come from what was
// last read (the defaults, if nothing was). A file that is not a regular file, could not be
// read whole, does not answer or is read-only is never written over.
//
// The functions without a file argument work on this run's corvane.ini in the settings
// folder; the others on the file given, and exist so tools and tests can name one.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace corvane {

// The longest text getProfileString returns, in bytes, as a 512-byte buffer would hold.
inline constexpr std::size_t kProfileStringMax = 511;

// The path of corvane.ini (the settings folder is chosen on first call, then kept).
std::string iniPath();

std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue);
std::int32_t getProfileInt(const std::string& section, const std::string& key,
                           std::int32_t defaultValue);
// False when the file could not be written (callers of settings ignore that).
bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value);
bool writeProfileInt(const std::string& section, const std::string& key, std::int32_t value);

// The same, on a named file.
std::string getProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, const std::string& file);
std::int32_t getProfileInt(const std::string& section, const std::string& key,
                           std::int32_t defaultValue, const std::string& file);
bool writeProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& file);
bool writeProfileInt(const std::string& section, const std::string& key, std::int32_t value,
                     const std::string& file);

// While a batch of a file lives, its keys are read from the file as it was at the first
// read of the batch, and keys written to it are held in memory (and read back as written);
// when the last batch of it ends they reach the file together, in one replacement of it.
class TprofileBatch {
public:
    explicit TprofileBatch(std::string file);
    ~TprofileBatch();
    TprofileBatch(const TprofileBatch&) = delete;
    TprofileBatch& operator=(const TprofileBatch&) = delete;

private:
    std::string file;
};

// Every key of a section with its value, in file order, each name once (the first one).
using TprofileSection = std::vector<std::pair<std::string, std::string>>;
TprofileSection getProfileSection(const std::string& section, const std::string& file);

// The integer at the start of a value: blanks, an optional sign and decimal digits; 0
// when there are no digits; values beyond 32 bits are held at the nearest limit.
std::int32_t leadingInteger(const std::string& text);

}  // namespace corvane
