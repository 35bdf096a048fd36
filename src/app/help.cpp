/*
 * Turns a help request into a shown topic. runHelpRequest settles the context number and the file,
 * and openHelp reuses the one help window or loads and parses the file into a new one. showContext
 * then picks a row of the topic list, and showTopicAt splits that topic's text into paragraphs and
 * writes them to the document as one block each. Their indents are set afterwards by
 * indentParagraphs, which runs again whenever the text is resized, so paragraphs and blocks must
 * stay in step.
 */
#include "app/help.h"

#include "ui/dialogs.h"
#include "ui/globals.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace corvane {

namespace {

constexpr std::string_view kTopicMark = "@topic";

// Becomes null by itself when the window is deleted, whether by Esc, by its modal parent or by a
// delete below, so nothing here resets it by hand.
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
    // from_chars takes neither a sign nor leading blanks and reports a number beyond 32 bits as an
    // error. Zero is refused because runHelpRequest reads it as "no window answered".
    const auto [next, error] = std::from_chars(begin, end, topic.context);
    if (error != std::errc() || next == begin || topic.context == 0)
        return false;
    // The number must end at a blank or at the end of the line: "110 Keys" passes, "110x Keys"
    // does not.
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

// Where the description of a table row begins: after the first run of two or more spaces
// past its indent; the indent itself when there is none.
int descriptionColumn(const std::string& line, std::size_t indent)
{
    // For "  F8  Split" with indent 2 the gap is found at 4 and the description at 6, so 6 is
    // returned.
    const auto gap = line.find("  ", indent);
    if (gap == std::string::npos)
        return static_cast<int>(indent);
    const auto description = line.find_first_not_of(' ', gap);
    return static_cast<int>(description == std::string::npos ? indent : description);
}

}  // namespace

std::vector<ThelpParagraph> helpParagraphs(const std::string& text)
{
    std::vector<ThelpParagraph> paragraphs;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line.erase(line.find_last_not_of(' ') + 1);  // npos + 1 clears a blank line
        if (line.empty()) {
            // The empty paragraph is the blank line on the screen and also a barrier: the next
            // line finds no open paragraph and starts its own.
            paragraphs.emplace_back();
            continue;
        }
        const std::size_t indent = line.find_first_not_of(' ');
        const int column = static_cast<int>(indent);
        ThelpParagraph* last = paragraphs.empty() ? nullptr : &paragraphs.back();
        // After "  F8  Split" the last paragraph has firstIndent 2 and indent 6. A line indented
        // by 6 is joined to it with one space, while one indented by 2 starts a new row. An
        // indented line without a description column has equal indents, so nothing is ever joined
        // to it.
        const bool open = last != nullptr && !last->text.empty();
        const bool prose = column == 0 && open && last->firstIndent == 0 && last->indent == 0;
        const bool rowGoesOn = column > 0 && open && column == last->indent &&
                               last->indent > last->firstIndent;
        if (prose || rowGoesOn) {
            last->text += ' ';
            last->text += line.substr(indent);
            continue;
        }
        paragraphs.push_back({column, descriptionColumn(line, indent), line.substr(indent)});
    }
    return paragraphs;
}

const std::vector<std::uint32_t>& helpContexts()
{
    static const std::vector<std::uint32_t> contexts = {110, 140, 150, 160, 170, 180,
                                                        510, 520, 530, 540, 550, 560};
    return contexts;
}

bool ThelpFile::load(const std::string& path, std::string& error)
{
    // Binary mode keeps line ends as they are in the file; parse drops the carriage returns
    // itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Unable to open the help file '" + path + "'.";
        return false;
    }
    std::ostringstream content;
    // An empty file leaves content empty, and parse then reports that it holds no topic.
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

// Replaces the topics held before. On failure the topics read up to the bad line stay in
// allTopics, so a caller must go by the result.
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
        // The first characters alone decide: a text line that begins with the mark fails the whole
        // parse unless a valid number and title follow.
        if (line.rfind(kTopicMark, 0) == 0) {
            ThelpTopic topic;
            if (!readTopicLine(std::string_view(line).substr(kTopicMark.size()), topic)) {
                error = "line " + std::to_string(number) + " is not a valid topic line.";
                return false;
            }
            // Numbers stay unique, so find, which stops at the first match, and showContext, which
            // keeps the last, agree on the topic.
            if (find(topic.context) != nullptr) {
                error = "topic " + std::to_string(topic.context) + " is given twice.";
                return false;
            }
            allTopics.push_back(std::move(topic));
            continue;
        }
        // Tested before the check for a first topic, so comments may head the file. Inside a topic
        // they vanish without leaving a blank line, so the prose around them still runs together.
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
    // Done after the loop, because while reading a blank line it is not yet known whether more
    // text follows.
    for (ThelpTopic& topic : allTopics)
        trimTrailingBlankLines(topic.text);
    if (allTopics.empty()) {
        error = "it holds no topic.";
        return false;
    }
    return true;
}

// The pointer points into allTopics and is valid until the next parse or the end of this object.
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
    // Rows are added in the order of the topics, so a row number is also the index showTopicAt
    // takes. The title is filled in last, so a "%1" inside it is not taken for a place marker.
    for (const ThelpTopic& topic : file.topics())
        contents->addItem(QStringLiteral("%1  %2").arg(topic.context).arg(helpFontText(topic.title)));
    // Wide enough for every title: the text beside it takes what the window has left.
    contents->setFixedWidth(contents->sizeHintForColumn(0) + 2 * contents->frameWidth() +
                            contents->verticalScrollBar()->sizeHint().width());

    text = new QTextEdit;
    text->setReadOnly(true);
    text->setLineWrapMode(QTextEdit::WidgetWidth);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(contents);
    layout->addWidget(text, 1);
    connect(contents, &QListWidget::currentRowChanged, this, &ThelpWindow::showTopicAt);
    // Comes last because preferredSize reads the list's fixed width, the text's font and the
    // layout's margins and spacing.
    resize(preferredSize());
}

// Measures the lines as they stand in the file, before they are joined. The font is fixed, so the
// width of a space serves for each character: 80 characters of 8 pixels need 640, plus margins,
// frame and scroll bar. On a smaller screen the size is cut and the text wraps.
QSize ThelpWindow::preferredSize() const
{
    qsizetype widest = 0;
    for (const ThelpTopic& topic : file.topics()) {
        for (const QString& line : helpFontText(topic.text).split(QLatin1Char('\n')))
            widest = std::max(widest, line.size());
    }
    const QFontMetrics metrics(text->font());
    const int textWidth = static_cast<int>(widest) * metrics.horizontalAdvance(QLatin1Char(' ')) +
                          2 * static_cast<int>(text->document()->documentMargin()) +
                          2 * text->frameWidth() + text->verticalScrollBar()->sizeHint().width();
    const QMargins margins = layout()->contentsMargins();
    QSize size(margins.left() + contents->minimumWidth() + layout()->spacing() + textWidth +
                   margins.right(),
               640);
    if (const QScreen* shownOn = screen())
        size = size.boundedTo(shownOn->availableGeometry().size());
    return size;
}

void ThelpWindow::showContext(std::uint32_t context)
{
    const std::vector<ThelpTopic>& topics = file.topics();
    int index = 0;
    for (std::size_t i = 0; i < topics.size(); ++i) {
        if (topics[i].context == context)
            index = static_cast<int>(i);
    }
    // Setting the row calls showTopicAt through the signal just when the row changes. The direct
    // call below covers the row that was already current, such as the first topic asked for again.
    contents->setCurrentRow(index);
    showTopicAt(index);
}

void ThelpWindow::showTopicAt(int index)
{
    const std::vector<ThelpTopic>& topics = file.topics();
    // The list reports row -1 when no row is current.
    if (index < 0 || index >= static_cast<int>(topics.size()))
        return;
    const ThelpTopic& topic = topics[static_cast<std::size_t>(index)];
    shownContext = topic.context;
    paragraphs = helpParagraphs(topic.text);
    // A cleared document keeps one empty block, which takes the title as block 0. The blank line
    // is block 1, and each paragraph opens a block of its own, the first being
    // kFirstParagraphBlock. Another line above the paragraphs would need that constant changed
    // too.
    QTextDocument* document = text->document();
    document->clear();
    QTextCursor cursor(document);
    QTextCharFormat titleFormat;
    titleFormat.setFontWeight(QFont::Bold);
    cursor.insertText(helpFontText(topic.title), titleFormat);
    cursor.insertBlock();  // a blank line under the title
    cursor.setCharFormat(QTextCharFormat());
    for (const ThelpParagraph& paragraph : paragraphs) {
        cursor.insertBlock();
        cursor.insertText(helpFontText(paragraph.text));
    }
    // The new blocks have no indents yet. A computed limit is at least 0, so -1 makes
    // indentParagraphs set them even when the width is unchanged.
    appliedIndentLimit = -1;
    indentParagraphs();
    text->moveCursor(QTextCursor::Start);
}

void ThelpWindow::indentParagraphs()
{
    QTextDocument* document = text->document();
    const qreal column = QFontMetricsF(document->defaultFont()).horizontalAdvance(QLatin1Char(' '));
    // Measured as if the scroll bar were shown, so that it coming or going does not move
    // the columns again.
    const qreal room = text->contentsRect().width() - text->verticalScrollBar()->sizeHint().width() -
                       2 * document->documentMargin();
    // With room for 60 columns the limit is 44, so a description at column 50 moves to 44. With
    // fewer than 16 columns the limit is 0 and all indents go.
    const int limit = std::max(0, static_cast<int>(room / column) - kDescriptionRoom);
    // Most small changes of width leave the limit in whole columns as it was, and the blocks then
    // need no new format.
    if (limit == appliedIndentLimit)
        return;
    appliedIndentLimit = limit;
    QTextCursor cursor(document->findBlockByNumber(kFirstParagraphBlock));
    for (const ThelpParagraph& paragraph : paragraphs) {
        const int indent = std::min(paragraph.indent, limit);
        QTextBlockFormat format;
        format.setLeftMargin(indent * column);
        // The text indent is relative to the left margin and negative for a table row. With
        // indents 2 and 6 and columns of 8 pixels, the margin is 48 and the text indent -32, so
        // the first line starts at 16.
        format.setTextIndent((std::min(paragraph.firstIndent, limit) - indent) * column);
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::NextBlock);
    }
}

bool ThelpWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A resize before a topic is shown finds no paragraphs and just records the limit.
    if (watched == text && event->type() == QEvent::Resize)
        indentParagraphs();
    return Twindow::eventFilter(watched, event);
}

bool ThelpWindow::PreProcessMsg(const TkeyMsg& msg)
{
    if (!msg.isKey(eVK_ESCAPE))
        return false;
    // WA_DeleteOnClose deletes the window later, from the event loop, so the object still exists
    // when this returns.
    close();
    return true;
}

bool openHelp(const std::string& path, std::uint32_t context)
{
    // A help window opened while a modal dialog runs belongs to that dialog, so that it
    // can be read and scrolled; otherwise it stands on its own.
    QWidget* modal = QApplication::activeModalWidget();
    // The parent is given at construction, so a window with another parent or file is replaced,
    // not changed. The delete makes helpWindow null, which leads into the loading below; a failed
    // load then leaves no help window. With the same file and parent the window is kept and the
    // file is not read again.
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
    // Deletes at once, whereas the deletion that close() asks for would wait for an event loop,
    // which may have ended when a client window is destroyed.
    if (!helpWindow.isNull() && helpWindow->path() == path)
        delete helpWindow.data();
}

ThelpWindow* openHelpWindow() { return helpWindow.data(); }

void runHelpRequest(QWidget* requester)
{
    std::uint32_t context = findHelpContext(QApplication::focusWidget(), requester);
    if (context == 0)
        context = kDefaultHelpContext;
    // Without pGlobals the bare file name is used, which is looked up in the current directory.
    const std::string path = pGlobals != nullptr ? pGlobals->helpFile : std::string("corvane.hlp");
    openHelp(path, context);
}

}  // namespace corvane
