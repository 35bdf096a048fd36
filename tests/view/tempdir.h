/*
 * Gives a test a uniquely named directory, and helpers that write and read whole files as raw
 * bytes.
 */
#pragma once

// A temporary directory for one test, removed with everything in it at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace corvane::testing {

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-view-XXXXXX").string();
        // mkdtemp() puts the unique name into the buffer it is given, so the pattern must be a
        // writable string. On failure root stays empty.
        if (::mkdtemp(pattern.data()))
            root = pattern;
        EXPECT_FALSE(root.empty());
    }
    ~TempDir()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path(const std::string& name) const { return (root / name).string(); }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string file = path(name);
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path root;
};

inline std::vector<std::uint8_t> readAll(const std::string& file)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace corvane::testing
