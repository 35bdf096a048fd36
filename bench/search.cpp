// corvane-bench search FILE QUERY MODE: scans the whole of FILE for QUERY with the search
// engine, as a view scrolling to the end would; MODE is text, itext (not case-sensitive),
// binary (QUERY in hex digits), regex (a regular expression) or iregex (one that is not
// case-sensitive).
// corvane-bench mktext FILE MEGABYTES: writes a text file of words and lines to search,
// the same bytes every time; one line in about 4000 holds the word "needle".

#include "workload.h"

#include "view/search.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>

namespace corvane::bench {
namespace {

int runSearch(const std::vector<std::string>& args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: corvane-bench search FILE QUERY text|itext|binary|regex|iregex\n");
        return 2;
    }
    const std::string& path = args[0];
    const std::string& query = args[1];
    const std::string& modeName = args[2];
    int mode = kSearchText;
    bool regex = false;
    bool caseSensitive = true;
    if (modeName == "itext") {
        caseSensitive = false;
    } else if (modeName == "binary") {
        mode = kSearchBinary;
    } else if (modeName == "regex" || modeName == "iregex") {
        regex = true;
        caseSensitive = modeName == "regex";
    } else if (modeName != "text") {
        std::fprintf(stderr, "search: unknown mode '%s'\n", modeName.c_str());
        return 2;
    }

    TsearchScanner& scanner = TsearchScanner::instance();
    if (!scanner.setSearch(query, mode, regex, caseSensitive)) {
        std::fprintf(stderr, "search: %s\n", std::string(kUnableToSetSearchContext).c_str());
        return 1;
    }
    TsearchContext* context = nullptr;
    const auto begin = std::chrono::steady_clock::now();
    const int result = scanner.scanFile(path, context, false, INT64_MAX);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - begin;
    if (result == TsearchScanner::eSR_FAILED) {
        std::fprintf(stderr, "search: unable to read '%s'\n", path.c_str());
        delete context;
        return 1;
    }
    std::int64_t lines = 0;
    const std::size_t hits = context->size();
    if (!context->empty())
        lines = context->back().line;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::int64_t size = 0;
    if (file) {
        std::fseek(file, 0, SEEK_END);
        size = std::ftell(file);
        std::fclose(file);
    }
    std::printf("bytes=%lld hits=%zu last_hit_line=%lld seconds=%.3f mb_per_second=%.0f\n",
                static_cast<long long>(size), hits, static_cast<long long>(lines), elapsed.count(),
                elapsed.count() > 0 ? double(size) / 1e6 / elapsed.count() : 0.0);
    delete context;
    return 0;
}

int runMakeText(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: corvane-bench mktext FILE MEGABYTES\n");
        return 2;
    }
    const std::int64_t target = std::stoll(args[1]) * 1000 * 1000;
    std::FILE* out = std::fopen(args[0].c_str(), "wb");
    if (!out) {
        std::fprintf(stderr, "mktext: unable to create '%s'\n", args[0].c_str());
        return 1;
    }
    std::mt19937 random(1995);
    std::vector<std::string> words;
    for (int i = 0; i < 5000; ++i) {
        std::string word;
        const int length = 2 + int(random() % 9);
        for (int j = 0; j < length; ++j)
            word += char('a' + random() % 26);
        words.push_back(word);
    }
    // Lines of 3 to 14 words, written a megabyte at a time.
    std::int64_t written = 0;
    std::int64_t lines = 0;
    std::string block;
    while (written < target) {
        block.clear();
        while (block.size() < 1000000) {
            const int count = 3 + int(random() % 12);
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    block += ' ';
                block += random() % 16000 == 0 ? std::string("needle") : words[random() % words.size()];
            }
            block += '\n';
            ++lines;
        }
        std::fwrite(block.data(), 1, block.size(), out);
        written += std::int64_t(block.size());
    }
    if (std::fclose(out) != 0) {
        std::fprintf(stderr, "mktext: unable to write '%s'\n", args[0].c_str());
        return 1;
    }
    std::printf("bytes=%lld lines=%lld\n", static_cast<long long>(written), static_cast<long long>(lines));
    return 0;
}

}  // namespace

CORVANE_WORKLOAD("search", "FILE QUERY text|itext|binary|regex|iregex", runSearch);
CORVANE_WORKLOAD("mktext", "FILE MEGABYTES", runMakeText);

}  // namespace corvane::bench
