// libFuzzer target: the icon and cursor readers and the composing on arbitrary bytes.

#include "fuzz/fuzzbodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    corvane::fuzz::runIconReaders({data, size});
    return 0;
}
