// libFuzzer target: ReadFileIntoDIB on files of arbitrary bytes.

#include "fuzz/fuzzbodies.h"

#include <QCoreApplication>
#include <QImageReader>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {
// Feeds each input to the image library through a file in a scratch directory that is made once at
// start-up and named here for every run.
std::string directory;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::unique_ptr<QCoreApplication> application = std::make_unique<QCoreApplication>(*argc, *argv);
    QImageReader::setAllocationLimit(16);  // megabytes, as the bitmaps of this build
    std::string pattern = "/tmp/corvane-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    directory = pattern;
    // rmdir removes only an empty directory, which holds because each run deletes its input file.
    std::atexit([] { ::rmdir(directory.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    corvane::fuzz::runReadFileIntoDib({data, size}, directory);
    return 0;
}
