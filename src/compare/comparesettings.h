#pragma once

// What a directory comparison looks at and what it does to the files that match: the four
// settings of the Compare Directory Parameters dialog, kept in corvane.ini (section
// CompareDir). They are read each time the dialog opens and written when a comparison runs.

#include <cstdint>

namespace corvane {

enum TfileNameTest : std::int32_t { eFNT_IGNORED = 0, eFNT_UNIQUE = 1, eFNT_IDENTICAL = 2 };
enum TdateTest : std::int32_t {
    eDT_IGNORED = 0,
    eDT_NEWER = 1,
    eDT_OLDER = 2,
    eDT_DIFFERENT = 3,
    eDT_IDENTICAL = 4,
};
enum TcontentTest : std::int32_t { eCT_IGNORED = 0, eCT_IDENTICAL = 1, eCT_DIFFERENT = 2 };

struct TcompareSettings {
    std::int32_t tag = 1;  // 1 tag the files that match, 0 untag them
    std::int32_t fileName = eFNT_IGNORED;
    std::int32_t date = eDT_IGNORED;
    std::int32_t binComp = eCT_IGNORED;

    // From corvane.ini; a value the dialog has no choice for reads as its default.
    static TcompareSettings read();
    void write() const;

    // Whether every criterion is Ignored, so that a comparison would change nothing.
    bool comparesNothing() const
    {
        return fileName == eFNT_IGNORED && date == eDT_IGNORED && binComp == eCT_IGNORED;
    }

    friend bool operator==(const TcompareSettings&, const TcompareSettings&) = default;
};

}  // namespace corvane
