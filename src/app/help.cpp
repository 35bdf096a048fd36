#include "app/help.h"

#include "ui/dialogs.h"
#include "ui/globals.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>

#include <charconv>
#include <fstream>
#include <sstream>

namespace corvane {

namespace {

constexpr std::string_view kTopicMark = "@topic";

QPointer<ThelpWindow> helpWindow;

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// Reads "NUMBER TITLE" after the topic mark.
bool readTopicLine(std::string_view rest, ThelpTopic& topic)
{
    const std::string line = trimmed(rest);
    const char* begin = line.data();
    const char* end = line.data() + line.size();
    const auto [next, error] = std::from_chars(begin, end, topic.context);
    if (error != std::errc() || next == begin || topic.context == 0)
        return false;
    if (next != end && *next != ' ' && *next != '\t')
        return false;
    topic.title = trimmed(std::string_view(next, static_cast<std::size_t>(end - next)));
    return !topic.title.empty();
}

// Drops the blank lines that end a topic's text.
void trimTrailingBlankLines(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
}

QString helpFontText(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

const std::vector<std::uint32_t>& helpContexts()
{
    static const std::vector<std::uint32_t> contexts = {110, 140, 150, 160, 170, 180,
                                                        510, 520, 530, 540, 550, 560};
    return contexts;
}

bool ThelpFile::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Unable to open the help file '" + path + "'.";
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        error = "Unable to read the help file '" + path + "'.";
        return false;
    }
    if (!parse(content.str(), error)) {
        error = "The help file '" + path + "' is damaged: " + error;
        return false;
    }
    return true;
}

bool ThelpFile::parse(const std::string& content, std::string& error)
{
    allTopics.clear();
    std::istringstream lines(content);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(kTopicMark, 0) == 0) {
            ThelpTopic topic;
            if (!readTopicLine(std::string_view(line).substr(kTopicMark.size()), topic)) {
                error = "line " + std::to_string(number) + " is not a valid topic line.";
                return false;
            }
            if (find(topic.context) != nullptr) {
                error = "topic " + std::to_string(topic.context) + " is given twice.";
                return false;
            }
            allTopics.push_back(std::move(topic));
            continue;
        }
        if (!line.empty() && line.front() == '#')
            continue;
        if (allTopics.empty()) {
            if (!trimmed(line).empty()) {
                error = "line " + std::to_string(number) + " stands before the first topic.";
                return false;
            }
            continue;
        }
        std::string& text = allTopics.back().text;
        if (text.empty() && trimmed(line).empty())
            continue;  // blank lines after the topic line
        text += line;
        text += '\n';
    }
    for (ThelpTopic& topic : allTopics)
        trimTrailingBlankLines(topic.text);
    if (allTopics.empty()) {
        error = "it holds no topic.";
        return false;
    }
    return true;
}

const ThelpTopic* ThelpFile::find(std::uint32_t context) const
{
    for (const ThelpTopic& topic : allTopics) {
        if (topic.context == context)
            return &topic;
    }
    return nullptr;
}

ThelpWindow::ThelpWindow(const std::string& path, ThelpFile helpFile, QWidget* parent)
    : Twindow(parent, Qt::Window), filePath(path), file(std::move(helpFile))
{
    setObjectName(QStringLiteral("ThelpWindow"));
    setWindowTitle(QStringLiteral("Corvane Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);  // closing the frame ends the program

    contents = new QListWidget;
    for (const ThelpTopic& topic : file.topics())
        contents->addItem(QStringLiteral("%1  %2").arg(topic.context).arg(helpFontText(topic.title)));
    contents->setMaximumWidth(contents->sizeHintForColumn(0) + 24);

    text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(contents);
    layout->addWidget(text, 1);
    connect(contents, &QListWidget::currentRowChanged, this, &ThelpWindow::showTopicAt);
    resize(900, 640);
}

void ThelpWindow::showContext(std::uint32_t context)
{
    const std::vector<ThelpTopic>& topics = file.topics();
    int index = 0;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        if (topics[i].context == context)
            index = static_cast<int>(i);
    }
    contents->setCurrentRow(index);
    showTopicAt(index);
}

void ThelpWindow::showTopicAt(int index)
{
    const std::vector<ThelpTopic>& topics = file.topics();
    if (index < 0 || index >= static_cast<int>(topics.size()))
        return;
    const ThelpTopic& topic = topics[static_cast<std::size_t>(index)];
    shownContext = topic.context;
    text->setPlainText(helpFontText(topic.title) + QStringLiteral("\n\n") +
                       helpFontText(topic.text));
}

bool ThelpWindow::PreProcessMsg(const TkeyMsg& msg)
{
    if (!msg.isKey(eVK_ESCAPE))
        return false;
    close();
    return true;
}

bool openHelp(const std::string& path, std::uint32_t context)
{
    // A help window opened while a modal dialog runs belongs to that dialog, so that it
    // can be read and scrolled; otherwise it stands on its own.
    QWidget* modal = QApplication::activeModalWidget();
    if (!helpWindow.isNull() && (helpWindow->path() != path || helpWindow->parentWidget() != modal))
        delete helpWindow.data();
    if (helpWindow.isNull()) {
        ThelpFile file;
        std::string error;
        if (!file.load(path, error)) {
            messageBox(modal, QString::fromStdString(error), QStringLiteral("Help"), eMI_STOP);
            return false;
        }
        helpWindow = new ThelpWindow(path, std::move(file), modal);
    }
    helpWindow->showContext(context);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
    return true;
}

void closeHelp(const std::string& path)
{
    if (!helpWindow.isNull() && helpWindow->path() == path)
        delete helpWindow.data();
}

ThelpWindow* openHelpWindow() { return helpWindow.data(); }

void runHelpRequest(QWidget* requester)
{
    std::uint32_t context = findHelpContext(QApplication::focusWidget(), requester);
    if (context == 0)
        context = kDefaultHelpContext;
    const std::string path = pGlobals != nullptr ? pGlobals->helpFile : std::string("corvane.hlp");
    openHelp(path, context);
}

}  // namespace corvane
