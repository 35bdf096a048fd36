/*
 * Checks how TviewWindow leads a list of files through its text view, its binary view and a third
 * slot that may be empty. Switching the view hands the place in the file from the old view to the
 * new one as a byte position, while stepping to another file starts at its beginning. Tests call
 * collect() to fill the list, then showList(), and send keys to the host window. The files are
 * written in SetUp() because the first collect() logs the scratch tree, and files written later
 * would not be in it.
 */
#include "view/viewwnd.h"

#include "support/scriptedseam.h"
#include "ui/title.h"
#include "view/binaryview.h"
#include "view/fileview.h"
#include "view/textview.h"
#include "view/view_support.h"
#include "view/viewfilelist.h"

#include <QSignalSpy>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane::testing {
namespace {

// The size of the first n lines is also the byte offset of line n, and the tests use it that way:
// numberedLines(25).size() is 10 * 7 + 15 * 8 = 190.
std::string numberedLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

// A view for a slot that has no view of its own yet: it records its activations and
// hands on the position it is given.
class RecordingView : public QWidget, public TfileView {
public:
    struct Activation {
        bool severalDirectories;
        TfileEntry* entry;
        std::int64_t position;
    };

    // Lets the view take the keyboard when the viewer shows it.
    RecordingView() { setFocusPolicy(Qt::StrongFocus); }

    QWidget* viewWidget() override { return this; }
    void activate(bool severalDirectories, TfileEntry* entry, std::int64_t position) override
    {
        activations.push_back({severalDirectories, entry, position});
    }
    void deactivate() override { ++deactivations; }
    std::int64_t carriedPosition() override { return positionToCarry; }
    std::int32_t hintMode() const override { return 10; }

    std::vector<Activation> activations;
    int deactivations = 0;
    // -1 stands for no position; a test sets an offset to see where the next view opens.
    std::int64_t positionToCarry = -1;
};

// Fixture with a viewer filling the host window and three files: one of 100 lines for positions,
// and two of a single line to step to.
class ViewerTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        viewer = new TviewWindow(&host);
        viewer->setGeometry(host.rect());
        tree.write("a.txt", numberedLines(100));
        tree.write("b.txt", "bee\n");
        tree.write("c.txt", "sea\n");
        ASSERT_TRUE(test::showWithFocus(host, viewer));
    }

    // The entries are added under the write lock, and noteSources() follows once the list is
    // complete. A name that was not logged fails the test inside entry().
    void collect(const std::vector<std::string>& names)
    {
        list.lock(eSLT_WRITE);
        for (const std::string& name : names)
            list.add(entry(name));
        list.unlock(eSLT_WRITE);
        list.noteSources();
    }

    TtextViewWindow* text() const { return viewer->textView(); }
    TbinaryViewWindow* binary() const { return viewer->binaryView(); }
    QString shownFile() const { return viewer->titleStrip()->text(); }

    TscriptedSeam seam;
    TviewFileList list;
    TviewWindow* viewer = nullptr;
};

TEST_F(ViewerTest, ShowsTheFirstFileOfTheListInTheTextView)
{
    // The spy has to be there before showList() to catch what that call emits. Only the last hint
    // is checked, since earlier ones may have been replaced.
    QSignalSpy hints(viewer, &TviewWindow::hintModeChosen);
    collect({"a.txt", "b.txt"});
    viewer->showList(&list);
    EXPECT_EQ(viewer->titleStrip()->label(), "File Name:");
    EXPECT_EQ(shownFile(), "c:\\a.txt");
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    EXPECT_TRUE(text()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), text());
    EXPECT_EQ(text()->entry(), entry("a.txt"));
    ASSERT_FALSE(hints.isEmpty());
    EXPECT_EQ(hints.last().at(0).toInt(), 8);
    EXPECT_NE(viewer->view(TviewWindow::eVM_BINARY), nullptr);
    EXPECT_EQ(viewer->view(TviewWindow::eVM_GRAPHIC), nullptr);
}

TEST_F(ViewerTest, NAndPStepThroughTheFilesAndStopQuietlyAtTheEnds)
{
    collect({"a.txt", "b.txt", "c.txt"});
    viewer->showList(&list);
    press(Qt::Key_PageDown);
    ASSERT_GT(text()->topLine(), 0);
    struct Step {
        char key;
        const char* file;
    };
    // The third step and the last ask for a file beyond the end of the list and stay where they
    // are. Both cases of each letter are tried.
    for (const Step& step : {Step{'N', "c:\\b.txt"}, Step{'n', "c:\\c.txt"}, Step{'N', "c:\\c.txt"},
                             Step{'P', "c:\\b.txt"}, Step{'p', "c:\\a.txt"}, Step{'P', "c:\\a.txt"}}) {
        type(step.key);
        EXPECT_EQ(shownFile(), step.file) << "after " << step.key;
    }
    // The first file was opened again, at its start.
    EXPECT_EQ(text()->topLine(), 0);
    EXPECT_TRUE(seam.messages().empty());
}

TEST_F(ViewerTest, ASingleFileStaysWithNAndP)
{
    collect({"b.txt"});
    viewer->showList(&list);
    type('N');
    type('P');
    EXPECT_EQ(viewer->currentIndex(), 0);
    EXPECT_EQ(text()->entry(), entry("b.txt"));
}

TEST_F(ViewerTest, FDoesNothingWhileItsSlotIsEmpty)
{
    collect({"a.txt"});
    viewer->showList(&list);
    press(Qt::Key_PageDown);
    const std::int64_t top = text()->topLine();
    type('F');
    type('f');
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    EXPECT_EQ(text()->topLine(), top);
    EXPECT_EQ(QApplication::focusWidget(), text());
}

TEST_F(ViewerTest, TextAndBinaryViewsSwitchAtTheSamePlaceInTheFile)
{
    collect({"a.txt", "b.txt"});
    viewer->showList(&list);
    for (int i = 0; i < 25; ++i)
        press(Qt::Key_Down);
    // Byte 190. A row of the binary view holds 16 bytes, so the row with this byte starts at 190 /
    // 16 * 16 = 176.
    const std::int64_t line25 = std::int64_t(numberedLines(25).size());

    // The binary view opens at the row holding the top line's first byte.
    type('b');
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_BINARY);
    EXPECT_TRUE(binary()->isVisible());
    EXPECT_FALSE(text()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), binary());
    EXPECT_EQ(binary()->topAddress(), line25 / 16 * 16);
    type('B');  // already shown: the place is kept
    EXPECT_EQ(binary()->topAddress(), line25 / 16 * 16);

    // Back in the text view at the line holding byte 256.
    for (std::int64_t row = binary()->topAddress(); row < 0x100; row += 16)
        press(Qt::Key_Down);
    // From 176 it takes five rows of 16 to reach 256; this confirms that the view moved along with
    // the loop's own count.
    ASSERT_EQ(binary()->topAddress(), 0x100);
    type('T');
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    const std::string lines = numberedLines(100);
    const std::int64_t lineOf256 =
        std::int64_t(std::count(lines.begin(), lines.begin() + 256, '\n'));
    EXPECT_EQ(text()->topLine(), lineOf256);

    // N in the binary view, then T: the text view shows the new file from its first line.
    type('B');
    type('N');
    EXPECT_EQ(binary()->entry(), entry("b.txt"));
    EXPECT_EQ(binary()->topAddress(), 0);
    type('T');
    EXPECT_EQ(text()->entry(), entry("b.txt"));
    EXPECT_EQ(text()->topLine(), 0);

    // Viewing again starts in the text view at the first file.
    type('B');
    viewer->showList(&list);
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    EXPECT_EQ(shownFile(), "c:\\a.txt");
    // Showing the list again also takes the file away from the view that was in front before.
    EXPECT_EQ(binary()->entry(), nullptr);
}

TEST_F(ViewerTest, AViewInTheThirdSlotIsShownWithThePlaceCarriedOver)
{
    auto* graphic = new RecordingView;
    // The slot is filled before the list is shown; F reaches this view only because of that.
    viewer->setView(TviewWindow::eVM_GRAPHIC, graphic);
    collect({"a.txt", "b.txt"});
    viewer->showList(&list);
    for (int i = 0; i < 25; ++i)
        press(Qt::Key_Down);
    const std::int64_t line25 = std::int64_t(numberedLines(25).size());

    type('F');
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_GRAPHIC);
    EXPECT_TRUE(graphic->isVisible());
    EXPECT_FALSE(text()->isVisible());
    EXPECT_FALSE(binary()->isVisible());
    ASSERT_EQ(graphic->activations.size(), 1u);
    EXPECT_EQ(graphic->activations[0].entry, entry("a.txt"));
    // The exact first byte of the top line, 190, is handed over; rounding it to a row is up to the
    // binary view.
    EXPECT_EQ(graphic->activations[0].position, line25);
    type('F');  // already shown: nothing happens
    EXPECT_EQ(graphic->activations.size(), 1u);

    // Back to the text view at the line holding the position the view hands on.
    graphic->positionToCarry = std::int64_t(numberedLines(40).size()) + 2;
    type('T');
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    EXPECT_EQ(text()->topLine(), 40);

    // A new file carries nothing: it opens at its start, in the mode shown.
    type('F');
    type('N');
    // The first two activations came from the two switches with F, the third from N.
    ASSERT_EQ(graphic->activations.size(), 3u);
    EXPECT_EQ(graphic->activations[2].entry, entry("b.txt"));
    EXPECT_EQ(graphic->activations[2].position, -1);
    type('T');
    EXPECT_EQ(text()->entry(), entry("b.txt"));
    EXPECT_EQ(text()->topLine(), 0);

    // Switching may already have deactivated the view, so only the one that closeList() adds is
    // counted.
    const int deactivations = graphic->deactivations;
    viewer->closeList();
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    EXPECT_EQ(graphic->deactivations, deactivations + 1);
    EXPECT_EQ(text()->entry(), nullptr);
}

TEST_F(ViewerTest, GettingTheKeyboardShowsTheCurrentFileAgainWhereItWas)
{
    collect({"a.txt"});
    viewer->showList(&list);
    press(Qt::Key_PageDown);
    const std::int64_t top = text()->topLine();
    // The viewer does not keep the keyboard but passes it to the view in front, and the place in
    // the file must survive that.
    viewer->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), text());
    EXPECT_EQ(text()->topLine(), top);
}

TEST_F(ViewerTest, EntriesOfADiskReadAgainAreLetGoBeforeAnyIsRead)
{
    QSignalSpy withdrawn(viewer, &TviewWindow::listWithdrawn);
    collect({"a.txt", "b.txt"});
    viewer->showList(&list);
    // Reading the directory again frees the entries the list holds.
    disk->log(0x3);
    // The keys and the repaint would each make the viewer use its entries if it still held them.
    // The withdrawal is announced just once for all of them.
    press(Qt::Key_Down);
    type('N');
    viewer->repaint();
    QApplication::processEvents();
    EXPECT_EQ(withdrawn.count(), 1);
    // Compared with null rather than with entry(), since the old entries no longer exist.
    EXPECT_EQ(text()->entry(), nullptr);
    EXPECT_EQ(viewer->list(), nullptr);
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
}  // namespace corvane::testing
