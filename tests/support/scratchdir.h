#pragma once

// A temporary directory that a test builds files in and that is removed with everything
// below it when the test ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace corvane::testing {

class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            root = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::string file(const std::string& relative) const { return (root / relative).string(); }

    // Writes a file (and its missing parent directories) and returns its path.
    std::string write(const std::string& relative, const std::string& contents) const
    {
        const auto target = root / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << contents;
        return target.string();
    }

    std::string read(const std::string& relative) const
    {
        std::ifstream stream(root / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    bool exists(const std::string& relative) const
    {
        return std::filesystem::exists(root / relative);
    }

private:
    std::filesystem::path root;
};

}  // namespace corvane::testing
