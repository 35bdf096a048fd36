#pragma once

// The file compare command is a template the user writes in corvane.ini, such as
// 'diff -u %0 %1'. It is split into words the way a shell splits them (quotes group,
// backslashes escape) and then "%" is expanded inside each word; a path put in for %0 or
// %1 is never split again, and no shell ever sees the result.

#include <optional>
#include <string>
#include <vector>

namespace corvane {

// Copies `text` with "%" expanded: "%" and a digit n becomes arguments[n] as it stands,
// "%%" one "%", "%" and any other character that character alone, and a "%" at the very
// end nothing. Nothing when a digit names an argument that is not there.
std::optional<std::string> buildCommand(const std::string& text,
                                        const std::vector<std::string>& arguments);

// The argument vector of a command template: its words as a shell splits them, each
// expanded by buildCommand. Nothing when the template has unbalanced quotes, no word at
// all, or names an argument that is not there.
std::optional<std::vector<std::string>> commandVector(const std::string& commandTemplate,
                                                      const std::vector<std::string>& arguments);

// An argument vector as a person would type it at a shell: words that need quotes get
// them. For messages only; nothing is ever run from it.
std::string shellText(const std::vector<std::string>& words);

}  // namespace corvane
