#include "shell_fixture.h"

#include "shell/v4_splitter_panel.h"

#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QStatusBar>

using namespace ShellTest;

namespace {

class MainWindowGrab : public ShellFixture
{
};

} // namespace

// The default application's window as the operator sees it, kept beside the tests' build.
TEST_F(MainWindowGrab, TheDefaultApplicationDrawsSomething)
{
    start();
    form->resize(800, 600);
    form->show();
    TestSupport::pumpPending();
    const QImage shot = form->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(800, 600));
    const QString path = QStringLiteral(TEST_OUTPUT_DIR "/MainWindowGrab.png");
    EXPECT_TRUE(shot.save(path)) << qPrintable(path);

    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << "a blank window has one or two colours";
    // Menus, the pane and the status panels are all there.
    EXPECT_TRUE(form->menuBar()->isVisible());
    EXPECT_TRUE(form->spMain->isVisible());
    EXPECT_TRUE(form->statusBar()->isVisible());
}
