#include "ui/nametext.h"

#include <clocale>
#include <cstring>
#include <cwchar>

#include <langinfo.h>
#include <locale.h>

namespace corvane {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Characters that must not reach a line of drawn text as they are.
bool isDisplaySafe(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;  // C0 and C1 controls: line breaks, tabs, escapes
    if (c == 0x2028 || c == 0x2029)
        return false;  // line and paragraph separators
    if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
        return false;  // bidirectional marks, embeddings, overrides and isolates
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;  // lone surrogates are not characters
    return c <= 0x10FFFF;
}

// The locale names are decoded in: the program's own, except that the plain "C" locale
// (ASCII only, what a session without LANG gets) is read as UTF-8, as the system's names
// almost always are.
locale_t decodingLocale()
{
    static const locale_t chosen = [] {
        const char* codeset = nl_langinfo(CODESET);
        const bool asciiOnly = codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
                               std::strcmp(codeset, "ASCII") == 0;
        if (asciiOnly) {
            if (const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr))
                return utf8;
        }
        return LC_GLOBAL_LOCALE;
    }();
    return chosen;
}

// Switches the calling thread to the decoding locale for the life of the object.
class TlocaleScope {
public:
    TlocaleScope() : previous(uselocale(decodingLocale())) {}
    ~TlocaleScope() { uselocale(previous); }
    TlocaleScope(const TlocaleScope&) = delete;
    TlocaleScope& operator=(const TlocaleScope&) = delete;

private:
    locale_t previous;
};

}  // namespace

QString nameText(std::string_view bytes)
{
    const TlocaleScope localeScope;
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    std::mbstate_t state{};
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        wchar_t wide = 0;
        const std::size_t used =
            std::mbrtowc(&wide, bytes.data() + offset, bytes.size() - offset, &state);
        char32_t character = static_cast<char32_t>(wide);
        std::size_t advance = used;
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            // Invalid or cut-off sequence: one byte becomes one replacement character.
            state = std::mbstate_t{};
            character = replacementCharacter;
            advance = 1;
        } else if (used == 0) {
            character = replacementCharacter;  // a NUL byte
            advance = 1;
        }
        if (!isDisplaySafe(character))
            character = replacementCharacter;
        const char32_t one[] = {character};
        text.append(QString::fromUcs4(one, 1));
        offset += advance;
    }
    return text;
}

}  // namespace corvane
