/*
 * Checks the help system from its text format up to the F1 key: parsing of `@topic` lines, the
 * joining of text lines into indented paragraphs, their layout in a narrow window, and the choice
 * of a topic by asking windows from the focus upwards. Tests of coverage, layout and F1 read the
 * help file that the build provides, while the others bring small texts of their own. The F1 tests
 * share a fixture whose globals must exist before its client and outlive it. The help window is
 * shared state reached through openHelpWindow(), so a test that opens it through F1 or openHelp()
 * has it closed before it ends.
 */
#include "app/help.h"

#include "browse/hintwnd.h"
#include "app/frame.h"
#include "platform/settingsfolder.h"
#include "support/keysender.h"
#include "support/scratchdir.h"
#include "support/scriptedseam.h"
#include "ui/globals.h"
#include "ui/keylayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

#include <memory>

namespace corvane {
namespace {

// Adjacent string literals are joined at compile time, so the macro must expand to a quoted path
// without a trailing slash.
const std::string shippedHelpFile = CORVANE_BINARY_DIR "/corvane.hlp";

TEST(HelpFile, HasATopicForEveryHelpContext)
{
    ThelpFile file;
    std::string error;
    ASSERT_TRUE(file.load(shippedHelpFile, error)) << error;
    for (std::uint32_t context : helpContexts()) {
        const ThelpTopic* topic = file.find(context);
        ASSERT_NE(topic, nullptr) << "no topic for help context " << context;
        EXPECT_FALSE(topic->title.empty()) << context;
        EXPECT_GT(topic->text.size(), 100u) << "topic " << context << " says next to nothing";
    }
}

TEST(HelpFile, TheContextsAreThoseTheWindowsAnswerAnd110)
{
    // Vectors compare element by element, so the order counts as well: 110 comes first and the
    // rest ascend. A window that answers a new context needs an entry here and a topic in the help
    // file.
    const std::vector<std::uint32_t> expected = {110, 140, 150, 160, 170, 180,
                                                 510, 520, 530, 540, 550, 560};
    EXPECT_EQ(helpContexts(), expected);
}

TEST(HelpFile, ReadsTopicsTheirTitlesAndText)
{
    ThelpFile file;
    std::string error;
    // The input mixes both line endings, blank lines around the text and a comment inside a topic.
    // For 110 the carriage returns, the outer blank lines and the comment go, while the two spaces
    // before "indented" stay, because indentation carries the table layout.
    ASSERT_TRUE(file.parse("# comment\r\n\n@topic 110 Corvane\r\n\nFirst line\r\n  indented\n"
                           "# not text\n\n@topic 140  Disk window \nTree keys\n\n\n",
                           error))
        << error;
    ASSERT_EQ(file.topics().size(), 2u);
    EXPECT_EQ(file.find(110)->title, "Corvane");
    EXPECT_EQ(file.find(110)->text, "First line\n  indented");
    EXPECT_EQ(file.find(140)->title, "Disk window");
    EXPECT_EQ(file.find(140)->text, "Tree keys");
    EXPECT_EQ(file.find(150), nullptr);
}

TEST(HelpFile, RefusesDamagedFiles)
{
    // Line numbers in the errors count from 1. A repeated topic is named by its context instead,
    // and a file of comments alone is refused although no line in it is wrong.
    const struct {
        const char* what;
        const char* content;
        const char* error;
    } cases[] = {
        {"no number", "@topic Corvane\ntext\n", "line 1 is not a valid topic line."},
        {"no title", "@topic 110\ntext\n", "line 1 is not a valid topic line."},
        {"number glued to title", "@topic 110x Title\n", "line 1 is not a valid topic line."},
        {"context zero", "@topic 0 Title\n", "line 1 is not a valid topic line."},
        {"text before any topic", "stray\n@topic 110 T\n", "line 1 stands before the first topic."},
        {"a topic twice", "@topic 110 A\nx\n@topic 110 B\n", "topic 110 is given twice."},
        {"nothing at all", "# only a comment\n", "it holds no topic."},
    };
    for (const auto& c : cases) {
        ThelpFile file;
        std::string error;
        EXPECT_FALSE(file.parse(c.content, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

TEST(HelpFile, ParagraphsRunOnAndTableRowsWrapUnderTheirDescription)
{
    // The rows cover the cases that decide whether a line joins the one before: equal indentation,
    // a continuation under the description column, a key list without a description, and a return
    // to the left margin.
    const std::string text =
        "Prose runs on\n"
        "into one paragraph.\n"
        "\n"
        "  F3            relog the directory\n"
        "  Ctrl+F        the previous filter;   pressed again\n"
        "                it switches back   \n"
        "  L, Ctrl+L, Q, Ctrl+Alt+F10\n"
        "                see topic 110\n"
        "After the table.\n"
        "  Home          top-left        PgUp   top-right\n";
    // The numbers are the indent of the first line and that of wrapped lines. For F3, 2 leading
    // spaces, 2 letters and 12 spaces put the description at column 16. Only the first wide gap
    // sets that column, so the gaps after "filter;" and "top-left" stay as text. The key list has
    // no wide gap, giving {2, 2}, and the line at column 16 below it cannot join it.
    const std::vector<ThelpParagraph> expected = {
        {0, 0, "Prose runs on into one paragraph."},
        {0, 0, ""},
        {2, 16, "F3            relog the directory"},
        {2, 16, "Ctrl+F        the previous filter;   pressed again it switches back"},
        {2, 2, "L, Ctrl+L, Q, Ctrl+Alt+F10"},
        {16, 16, "see topic 110"},
        {0, 0, "After the table."},
        {2, 16, "Home          top-left        PgUp   top-right"},
    };
    EXPECT_EQ(helpParagraphs(text), expected);
}

// In a window narrower than the text, no topic runs off the right edge, and a table row
// that wraps goes on under its description column.
TEST(HelpWindow, WrapsItsTopicsToTheWindowKeepingTheKeyTablesAligned)
{
    ThelpFile file;
    std::string error;
    ASSERT_TRUE(file.load(shippedHelpFile, error)) << error;
    ThelpWindow window(shippedHelpFile, file);
    window.resize(720, 480);
    window.show();
    window.showContext(140);
    QApplication::processEvents();
    auto* text = window.findChild<QTextEdit*>();
    ASSERT_NE(text, nullptr);
    // This guards the test itself: unless the longest source line of topic 140 is wider than the
    // viewport, nothing would need to wrap and the checks below would prove nothing. Its width is
    // estimated as its character count times the width of a space.
    qsizetype widestLine = 0;
    for (const QString& line : QString::fromStdString(file.find(140)->text).split('\n'))
        widestLine = std::max(widestLine, line.size());
    ASSERT_LT(text->viewport()->width(),
              widestLine * QFontMetrics(text->font()).horizontalAdvance(QLatin1Char(' ')));
    for (std::uint32_t context : helpContexts()) {
        window.showContext(context);
        QApplication::processEvents();
        // A maximum of 0 means there is nothing to scroll sideways, so the laid-out text fits the
        // viewport.
        EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << "topic " << context;
    }

    window.showContext(140);
    QApplication::processEvents();
    const QTextDocument* document = text->document();
    // The row and the prose below are found by their wording, so these phrases must stay in topic
    // 140 of the help file.
    const QTextBlock row = document->find(QStringLiteral("the previous file filter again")).block();
    const QTextLayout* layout = row.layout();
    ASSERT_GE(layout->lineCount(), 2);
    const int description = static_cast<int>(row.text().indexOf(QStringLiteral("the previous")));
    // The second line must start where the first description character stands on the first line.
    // Positions are fractions of a pixel, hence the tolerance of a half.
    EXPECT_NEAR(layout->lineAt(1).x(), layout->lineAt(0).cursorToX(description), 0.5);

    const QTextBlock prose = document->find(QStringLiteral("The tree shows every")).block();
    ASSERT_GE(prose.layout()->lineCount(), 2);
    EXPECT_NEAR(prose.layout()->lineAt(1).x(), prose.layout()->lineAt(0).x(), 0.5);
}

// A window of the main screen that answers a help context (0: none).
class TcontextWindow : public Twindow {
public:
    // The parent must already have a layout, since the window adds itself to it. It then gets a
    // layout of its own so that a further window can be nested inside.
    TcontextWindow(std::uint32_t context, QWidget* parent) : Twindow(parent), context(context)
    {
        setFocusPolicy(Qt::StrongFocus);
        parent->layout()->addWidget(this);
        setLayout(new QVBoxLayout);
    }
    // Leaving `answer` untouched is how a window declines, which lets the request go on to its
    // parent.
    void EvGetHelpContext(std::uint32_t& answer) override
    {
        if (context != 0)
            answer = context;
    }
    std::uint32_t context;
};

// A client that answers help requests as the main screen's client does: it receives them
// from the F1 hook, walks from the focus up to itself, and at its end removes the hook and
// closes the help file. It answers no help context of its own.
class ThelpRequester : public Twindow {
public:
    // The path is copied here because the destructor needs it again to close the same file.
    ThelpRequester() : helpFile(pGlobals->helpFile)
    {
        setFocusPolicy(Qt::StrongFocus);
        attachKeyboardHook(this);
    }
    // The hook was given this object, so it has to be removed before the object is gone.
    ~ThelpRequester() override
    {
        detachKeyboardHook();
        closeHelp(helpFile);
    }
    void EvHelpRequested() override { runHelpRequest(this); }

private:
    std::string helpFile;
};

class HelpRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings folder outlasts a single test, so the old one is kept and put back in
        // TearDown.
        previousFolder = settingsFolder();
        globals = std::make_unique<Tglobals>(dir.path().string());
        // This must be set before the client is made, as its constructor copies the path.
        globals->helpFile = shippedHelpFile;
        ASSERT_TRUE(installKeyLayer());
        frame = std::make_unique<TcorvaneFrameWindow>();
        client = new ThelpRequester;
        client->setLayout(new QVBoxLayout);
        frame->setClientWindow(client);
        frame->resize(640, 480);
    }
    void TearDown() override
    {
        // The client goes with the frame and closes the help file on its way, so the frame ends
        // first, while the globals still exist.
        frame.reset();
        EXPECT_EQ(openHelpWindow(), nullptr);  // the client's end closed the help file
        globals.reset();
        setSettingsFolder(previousFolder);
    }

    // Returns the topic shown after F1, or 0 when no help window is visible. The 0 cannot be
    // mistaken for a topic, because the parser refuses context 0.
    std::uint32_t pressF1(QWidget* focus)
    {
        EXPECT_TRUE(test::showWithFocus(*frame, focus));
        test::sendKey(*frame, Qt::Key_F1);
        ThelpWindow* help = openHelpWindow();
        return help != nullptr && help->isVisible() ? help->currentContext() : 0;
    }

    testing::ScratchDir dir;
    std::string previousFolder;
    std::unique_ptr<Tglobals> globals;
    std::unique_ptr<TcorvaneFrameWindow> frame;
    ThelpRequester* client = nullptr;
};

TEST_F(HelpRequestTest, AClientThatAnswersNothingOpensHelpAt110)
{
    EXPECT_EQ(pressF1(client), 110u);
}

TEST_F(HelpRequestTest, TheFirstWindowUpFromTheFocusThatAnswersChoosesTheTopic)
{
    // The file window lies inside the disk window. While it answers 0 the walk passes it and takes
    // 140 from its parent; once it answers 150 the walk stops there and never asks the disk
    // window.
    auto* disk = new TcontextWindow(140, client);
    auto* fileWindow = new TcontextWindow(0, disk);
    EXPECT_EQ(pressF1(fileWindow), 140u);
    fileWindow->context = 150;
    EXPECT_EQ(pressF1(fileWindow), 150u);
}

TEST_F(HelpRequestTest, AWindowThatAnswersNothingGives110)
{
    auto* info = new TcontextWindow(0, client);
    EXPECT_EQ(pressF1(info), 110u);
}

TEST_F(HelpRequestTest, EscapeClosesTheHelpWindow)
{
    ASSERT_EQ(pressF1(client), 110u);
    ThelpWindow* help = openHelpWindow();
    // Showing the help window with the focus comes first, so that Escape is sent to an active
    // window.
    ASSERT_TRUE(test::showWithFocus(*help, nullptr));
    test::sendKey(*help, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(openHelpWindow(), nullptr);  // closed and deleted
}

TEST(OpenHelp, AMissingHelpFileIsReportedWhenHelpIsAskedFor)
{
    // The seam must exist before openHelp() is called, since it collects the message that the
    // checks read.
    TscriptedSeam seam;
    testing::ScratchDir dir;
    const std::string path = dir.file("corvane.hlp");
    EXPECT_FALSE(openHelp(path, 110));
    EXPECT_EQ(openHelpWindow(), nullptr);
    ASSERT_EQ(seam.messages().size(), 1u);
    EXPECT_EQ(seam.messages()[0].text,
              QString::fromStdString("Unable to open the help file '" + path + "'."));
    EXPECT_EQ(seam.messages()[0].caption, QStringLiteral("Help"));
    EXPECT_EQ(seam.messages()[0].icon, eMI_STOP);
}

TEST(OpenHelp, AContextWithoutATopicShowsTheFirstTopic)
{
    testing::ScratchDir dir;
    const std::string path = dir.write("corvane.hlp", "@topic 110 Main\nmain\n@topic 140 Tree\nt\n");
    ASSERT_TRUE(openHelp(path, 140));
    EXPECT_EQ(openHelpWindow()->currentContext(), 140u);
    // No topic has the number 999, so the first one in the file, 110, is shown in its place and
    // the call still succeeds.
    ASSERT_TRUE(openHelp(path, 999));
    EXPECT_EQ(openHelpWindow()->currentContext(), 110u);
    // Closing is tied to the path: a call for a different file leaves the window open, and only
    // the path it was opened with closes it.
    closeHelp("another.hlp");
    EXPECT_NE(openHelpWindow(), nullptr);
    closeHelp(path);
    EXPECT_EQ(openHelpWindow(), nullptr);
}

}  // namespace
}  // namespace corvane
