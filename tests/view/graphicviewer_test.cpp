// The graphic view in the viewer's slot: F shows the current file as a picture with the
// graphic view's hint lines and gives it the keyboard, its keys reach it inside the
// viewer, N steps to the next file as a picture, T goes back to the text, and closing the
// viewer lets go of the picture and the entry.

#include "view/graphicview.h"

#include "support/scriptedseam.h"
#include "view/bitmapwnd.h"
#include "view/view_support.h"
#include "view/viewfilelist.h"
#include "view/viewwnd.h"

#include <QImage>
#include <QSignalSpy>

namespace corvane::testing {
namespace {

class GraphicViewerTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(qRgb(20, 40, 60));
        ASSERT_TRUE(picture.save(QString::fromStdString(tree.file("a.png")), "PNG"));
        tree.write("b.txt", "not a picture\n");
        viewer = new TviewWindow(&host);
        viewer->setGeometry(host.rect());
        graphic = new TgraphicViewWindow(viewer, TgraphicDisplay{24, 96, 96});
        viewer->setView(TviewWindow::eVM_GRAPHIC, graphic);
        ASSERT_TRUE(test::showWithFocus(host, viewer));

        list.lock(eSLT_WRITE);
        list.add(entry("a.png"));
        list.add(entry("b.txt"));
        list.unlock(eSLT_WRITE);
        list.noteSources();
        viewer->showList(&list);
    }

    TscriptedSeam seam;
    TviewFileList list;
    TviewWindow* viewer = nullptr;
    TgraphicViewWindow* graphic = nullptr;
};

TEST_F(GraphicViewerTest, FShowsTheFileAsAPictureWithTheGraphicViewsKeys)
{
    QSignalSpy hints(viewer, &TviewWindow::hintModeChosen);
    type('f');
    ASSERT_EQ(viewer->mode, TviewWindow::eVM_GRAPHIC);
    EXPECT_TRUE(graphic->isVisible());
    EXPECT_EQ(graphic->entry(), entry("a.png"));
    EXPECT_EQ(graphic->info(TgraphicViewWindow::eGI_FORMAT), "Uncertain");
    EXPECT_EQ(graphic->info(TgraphicViewWindow::eGI_WIDTH), "40");
    EXPECT_EQ(QApplication::focusWidget(), &graphic->pictureWindow());
    ASSERT_FALSE(hints.isEmpty());
    EXPECT_EQ(hints.last().at(0).toInt(), 10);

    type('+');
    EXPECT_EQ(graphic->backgroundColour(), (TdibColour{128, 0, 0}));
    type('s');
    EXPECT_EQ(graphic->info(TgraphicViewWindow::eGI_SIZE), "Stretched");

    type('n');
    EXPECT_EQ(graphic->entry(), entry("b.txt"));
    EXPECT_EQ(graphic->info(TgraphicViewWindow::eGI_FORMAT), "Unknown");
    EXPECT_EQ(graphic->info(TgraphicViewWindow::eGI_SIZE), "Stretched");
    EXPECT_TRUE(seam.messages().empty());

    type('t');
    EXPECT_EQ(viewer->mode, TviewWindow::eVM_TEXT);
    EXPECT_FALSE(graphic->isVisible());

    viewer->closeList();
    EXPECT_TRUE(graphic->pictureWindow().picture().isNull());
    EXPECT_EQ(graphic->entry(), nullptr);
}

}  // namespace
}  // namespace corvane::testing
