#pragma once

#include <cstdint>
#include <optional>

namespace corvane {

// When the running program's executable was built: the time its file was last written
// (the linker writes it last; installing and packaging keep the time), in seconds since
// 1970-01-01 UTC. Empty when the file cannot be opened.
std::optional<std::int64_t> executableBuildTime();

}  // namespace corvane
