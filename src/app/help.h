#pragma once

// Help: the help file corvane.hlp, the help window that shows one of its topics, and the
// help request that F1 starts.
//
// The file's format is Corvane's own, plain UTF-8 text: a line "@topic NUMBER TITLE"
// starts the topic of help context NUMBER, the lines after it up to the next such line are
// its text; lines starting with "#" are comments.
//
// The help window wraps the text to its width in a fixed font. Lines that start at the
// left edge run on into one paragraph until a blank or an indented line. An indented line
// is a table row: where its first run of two or more spaces ends, its description column
// begins, and the row wraps under that column; a line indented to exactly that column
// continues the row.

#include "ui/window.h"

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QTextEdit;

namespace corvane {

// The context shown when no window answers "GetHelpContextMsg".
constexpr std::uint32_t kDefaultHelpContext = 110;

// Every help context number a window or dialog of the program answers, and 110.
const std::vector<std::uint32_t>& helpContexts();

struct ThelpTopic {
    std::uint32_t context = 0;
    std::string title;
    std::string text;
};

// One paragraph of a topic as the help window lays it out: its first line starts at
// column firstIndent, every further line at column indent. An empty text is a blank line.
struct ThelpParagraph {
    int firstIndent = 0;
    int indent = 0;
    std::string text;

    friend bool operator==(const ThelpParagraph&, const ThelpParagraph&) = default;
};

// The paragraphs of a topic's text, by the rules above.
std::vector<ThelpParagraph> helpParagraphs(const std::string& text);

class ThelpFile {
public:
    // Reads a help file; false (with the reason in error) when it cannot be read or a
    // topic line is malformed.
    bool load(const std::string& path, std::string& error);
    // Reads help text held in memory.
    bool parse(const std::string& content, std::string& error);

    const std::vector<ThelpTopic>& topics() const { return allTopics; }
    const ThelpTopic* find(std::uint32_t context) const;

private:
    std::vector<ThelpTopic> allTopics;
};

// The help window: the list of topics and the text of the one chosen. Esc closes it.
class ThelpWindow : public Twindow {
    Q_OBJECT
public:
    ThelpWindow(const std::string& path, ThelpFile file, QWidget* parent = nullptr);

    const std::string& path() const { return filePath; }
    // Shows the topic of a context, or the first topic when the file has none for it.
    void showContext(std::uint32_t context);
    std::uint32_t currentContext() const { return shownContext; }

    bool PreProcessMsg(const TkeyMsg& msg) override;
    // F1 inside the help window keeps the topic it shows.
    void EvGetHelpContext(std::uint32_t& context) override { context = shownContext; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The blocks of the text before the topic's paragraphs: the title and a blank line.
    static constexpr int kFirstParagraphBlock = 2;
    // Columns a table row keeps for its description: a row whose description column
    // leaves less than that beside it wraps further left, so that nothing runs off the
    // window's right edge.
    static constexpr int kDescriptionRoom = 16;

    void showTopicAt(int index);
    // Gives each paragraph its indents for the width the text has now.
    void indentParagraphs();
    // Wide enough for the longest line of the file, when the screen has the room.
    QSize preferredSize() const;

    std::string filePath;
    ThelpFile file;
    QListWidget* contents = nullptr;
    QTextEdit* text = nullptr;
    std::uint32_t shownContext = 0;
    std::vector<ThelpParagraph> paragraphs;  // of the topic shown
    int appliedIndentLimit = -1;
};

// Opens the help file at a context in the help window (one for the program; it comes
// forward when it is already open). A file that cannot be read is reported and nothing
// opens. Returns whether the help window shows the file.
bool openHelp(const std::string& path, std::uint32_t context);
// Closes the help window when it shows this file.
void closeHelp(const std::string& path);
// The help window when it is open, else null.
ThelpWindow* openHelpWindow();

// The help request ("HelpRequestedMsg"): walks from the window that has the keyboard up
// through its parents, stopping before requester, asking each for its help context; opens
// the program's help file at the first number given, or at 110.
void runHelpRequest(QWidget* requester);

}  // namespace corvane
