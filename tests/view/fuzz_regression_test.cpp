// Runs every input the fuzz targets once failed on (tests/fixtures/fuzz/TARGET) through
// the same code, in the plain and the sanitizer builds.

#include "fuzz/fuzzbodies.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace corvane {
namespace {

std::vector<std::string> keptInputs(const std::string& target)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(CORVANE_FIXTURES) + "/fuzz/" + target))
        files.push_back(entry.path().string());
    return files;
}

// A bitmap's block holds its header, its full table and every row.
bool blockHoldsItsRows(const TpackedDib& dib)
{
    if (!dib)
        return true;
    const std::size_t table = dib.bitCount() <= 8 ? 4u << dib.bitCount() : 0;
    return dib.size() >= kDibHeaderSize + table + dib.stride() * static_cast<std::size_t>(dib.height()) &&
           dib.bits() + dib.stride() * static_cast<std::size_t>(dib.height()) <= dib.data() + dib.size();
}

TEST(FuzzRegression, KeptGifInputsDecodeSafely)
{
    const std::vector<std::string> files = keptInputs("gif");
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::vector<std::uint8_t> bytes = testing::readAll(file);
        fuzz::runGifLoader(bytes);
        EXPECT_TRUE(blockHoldsItsRows(loadGifAsDib(file)));
    }
}

TEST(FuzzRegression, KeptPictureInputsReadSafely)
{
    const std::vector<std::string> files = keptInputs("imglib");
    ASSERT_FALSE(files.empty());
    testing::TempDir dir;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        fuzz::runReadFileIntoDib(testing::readAll(file), dir.path(""));
        const TpackedDib dib = ReadFileIntoDIB(file);
        EXPECT_TRUE(blockHoldsItsRows(dib));
        EXPECT_EQ(dib.isNull(), GetLastImgLibError() != eILE_NONE);
    }
}

}  // namespace
}  // namespace corvane
