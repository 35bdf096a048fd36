#pragma once

// Help: the help file corvane.hlp, the help window that shows one of its topics, and the
// help request that F1 starts.
//
// The file's format is Corvane's own, plain UTF-8 text: a line "@topic NUMBER TITLE"
// starts the topic of help context NUMBER, the lines after it up to the next such line are
// its text; lines starting with "#" are comments.

#include "ui/window.h"

#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;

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

private:
    void showTopicAt(int index);

    std::string filePath;
    ThelpFile file;
    QListWidget* contents = nullptr;
    QPlainTextEdit* text = nullptr;
    std::uint32_t shownContext = 0;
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
