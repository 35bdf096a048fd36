/*
 * Turns a user's command template into an argument vector, and an argument vector back into
 * readable text. commandVector splits the template first and runs buildCommand on each word
 * afterwards, so what an argument contains cannot change where the words divide. shellText goes
 * the other way and quotes words for display.
 */
#include "platform/commandtemplate.h"

#include <glib.h>

namespace corvane {

std::optional<std::string> buildCommand(const std::string& text,
                                        const std::vector<std::string>& arguments)
{
    std::string command;
    command.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        if (c != '%') {
            command += c;
            continue;
        }
        // Steps past the "%" to the character that decides its meaning.
        if (++index == text.size())
            break;  // a "%" at the end stands for nothing
        const char next = text[index];
        // A single digit is read: "%12" gives arguments[1] followed by "2". With two arguments
        // "%2" fails, since valid indexes end at 1.
        if (next >= '0' && next <= '9') {
            const auto argument = static_cast<std::size_t>(next - '0');
            if (argument >= arguments.size())
                return std::nullopt;
            command += arguments[argument];
        } else {
            command += next;  // "%%" gives "%", "%x" gives "x"
        }
    }
    return command;
}

std::optional<std::vector<std::string>> commandVector(const std::string& commandTemplate,
                                                      const std::vector<std::string>& arguments)
{
    gchar** words = nullptr;
    // GLib also reports an error for text without any word. On failure words is not set, so there
    // is nothing to free.
    if (!g_shell_parse_argv(commandTemplate.c_str(), nullptr, &words, nullptr))
        return std::nullopt;
    std::vector<std::string> vector;
    bool complete = true;
    // The loop stops at the first word that cannot be expanded, but still falls through to
    // g_strfreev.
    for (gchar** word = words; *word != nullptr && complete; ++word) {
        std::optional<std::string> expanded = buildCommand(*word, arguments);
        complete = expanded.has_value();
        if (complete)
            vector.push_back(std::move(*expanded));
    }
    g_strfreev(words);
    // The first word names the program, and it can come out empty when its "%0" stands for an
    // empty argument.
    if (!complete || vector.empty() || vector.front().empty())
        return std::nullopt;
    return vector;
}

std::string shellText(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty())
            text += ' ';
        // An empty word must be quoted or it would vanish from the text. It adds '' that way, so
        // text is empty only before the first word.
        const bool plain = !word.empty() &&
                           word.find_first_of(" \t\n'\"\\$`*?[]#~;&|<>(){}!") == std::string::npos;
        if (plain) {
            text += word;
            continue;
        }
        // g_shell_quote returns a new string that must be freed with g_free.
        gchar* quoted = g_shell_quote(word.c_str());
        text += quoted;
        g_free(quoted);
    }
    return text;
}

}  // namespace corvane
