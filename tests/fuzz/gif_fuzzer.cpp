// libFuzzer target: the GIF decoder and loader on arbitrary bytes.

#include "fuzz/fuzzbodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    corvane::fuzz::runGifLoader({data, size});
    return 0;
}
