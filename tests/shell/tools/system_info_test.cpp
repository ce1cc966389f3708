/*
 * Tests the system information dialog and the memory reader behind it. memInfoText builds a
 * meminfo-style text, and writeMemInfo writes it into the fixture directory, so MemInfo::Read and
 * TfrmSysInfo parse controlled figures. The tests cover the memory labels and percentages across
 * malformed input, the locale separator and grouping helpers, and whether every page gets filled.
 * They also check refreshing on timer ticks, stopping after close, and opening the dialog modally
 * from the console's Help menu.
 */
#include "shell/shell_fixture.h"

#include "core/timer_list.h"
#include "shell/tools/mem_info.h"
#include "shell/tools/system_info.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QSysInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

using namespace ShellTest;

namespace {

// Totals are fixed while available memory and free swap vary. With 4000000 and 500000, physical is
// 4000000 of 16000000 (25 percent), virtual is CommitLimit minus Committed_AS (6000000 of
// 10000000), and the page file is 500000 of 2000000.
QByteArray memInfoText(qint64 avail, qint64 swapFree)
{
    return QStringLiteral("MemTotal:       16000000 kB\n"
                          "MemFree:         1000000 kB\n"
                          "MemAvailable:    %1 kB\n"
                          "SwapTotal:       2000000 kB\n"
                          "SwapFree:        %2 kB\n"
                          "CommitLimit:    10000000 kB\n"
                          "Committed_AS:    4000000 kB\n")
        .arg(avail)
        .arg(swapFree)
        .toLatin1();
}

} // namespace

class SystemInfo : public ShellFixture
{
protected:
    QString writeMemInfo(const QByteArray& text)
    {
        // Truncating on open lets a test rewrite the same file between timer ticks and have the
        // dialog see only the new text.
        const QString path = dir.filePath(QStringLiteral("meminfo"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
};

TEST_F(SystemInfo, MemoryFiguresFromTheFile)
{
    struct Case {
        const char* name;
        QByteArray text;
        QString physical, virt, pageFile;
        int physicalPercent;
    };
    // Each variant edits one field of the full text, so only the figure built from that field
    // should turn to N/A.
    const QByteArray full = memInfoText(4000000, 500000);
    // In the overcommitted case, replace hits both MemAvailable and Committed_AS, making 12000000
    // of 16000000 (75 percent); committed above the 10000000 limit clamps virtual free to 0.
    // Figures near the qint64 limit must still give 100 percent without overflowing.
    const Case cases[] = {
        {"all fields", full, "4000000/ 16000000 kBytes", "6000000/ 10000000 kBytes", "500000/ 2000000 kBytes", 25},
        {"no MemAvailable", QByteArray(full).replace("MemAvailable:", "MemAvail:"), "N/A",
         "6000000/ 10000000 kBytes", "500000/ 2000000 kBytes", 0},
        {"no SwapTotal", QByteArray(full).replace("SwapTotal:", "Swap:"), "4000000/ 16000000 kBytes",
         "6000000/ 10000000 kBytes", "N/A", 25},
        {"no Committed_AS", QByteArray(full).replace("Committed_AS:", "Committed:"), "4000000/ 16000000 kBytes",
         "N/A", "500000/ 2000000 kBytes", 25},
        {"overcommitted", QByteArray(full).replace("4000000 kB\n", "12000000 kB\n"), "12000000/ 16000000 kBytes",
         "0/ 10000000 kBytes", "500000/ 2000000 kBytes", 75},
        {"value not a number", QByteArray(full).replace("16000000", "x16000000"), "N/A",
         "6000000/ 10000000 kBytes", "500000/ 2000000 kBytes", 0},
        {"negative value", QByteArray(full).replace("SwapFree:        500000", "SwapFree:        -5"),
         "4000000/ 16000000 kBytes", "6000000/ 10000000 kBytes", "N/A", 25},
        {"empty", QByteArray(), "N/A", "N/A", "N/A", 0},
        {"huge figures", "MemTotal: 9000000000000000000 kB\nMemAvailable: 9000000000000000000 kB\n",
         "9000000000000000000/ 9000000000000000000 kBytes", "N/A", "N/A", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemInfo::TMemory m = MemInfo::Read(writeMemInfo(c.text));
        EXPECT_EQ(MemInfo::Label(m.Physical), c.physical);
        EXPECT_EQ(MemInfo::Label(m.Virtual), c.virt);
        EXPECT_EQ(MemInfo::Label(m.PageFile), c.pageFile);
        EXPECT_EQ(MemInfo::Percent(m.Physical), c.physicalPercent);
    }
    // A missing file gives N/A everywhere rather than failing.
    const MemInfo::TMemory none = MemInfo::Read(dir.filePath(QStringLiteral("no such file")));
    EXPECT_EQ(MemInfo::Label(none.Physical), QStringLiteral("N/A"));
    EXPECT_EQ(MemInfo::Label(none.PageFile), QStringLiteral("N/A"));
    // The kernel's own file reads (its size shows as 0).
    EXPECT_TRUE(MemInfo::Read().Physical.Known());
}

TEST_F(SystemInfo, LocaleSeparatorsAndGrouping)
{
    // The separator is the punctuation between format fields; a format separated only by spaces
    // yields an empty string.
    EXPECT_EQ(SysInfoText::FormatSeparator(QStringLiteral("M/d/yy")), QStringLiteral("/"));
    EXPECT_EQ(SysInfoText::FormatSeparator(QStringLiteral("dd.MM.yyyy")), QStringLiteral("."));
    EXPECT_EQ(SysInfoText::FormatSeparator(QStringLiteral("h:mm AP")), QStringLiteral(":"));
    EXPECT_EQ(SysInfoText::FormatSeparator(QStringLiteral("'x-y' yyyy-MM-dd")), QStringLiteral("-"));
    EXPECT_EQ(SysInfoText::FormatSeparator(QStringLiteral("yyyy MM dd")), QString());

    const QString comma = QStringLiteral(",");
    const QString dot = QStringLiteral(".");
    // Group sizes are listed from the decimal point leftwards, and a trailing ;0 means the last
    // size repeats. 1,23,45,67,890 gives 3;2;0, an unrepeated single group gives 3, and no
    // separator gives 0. Sign, currency symbol and decimals are ignored.
    EXPECT_EQ(SysInfoText::Grouping(QStringLiteral("1,234,567,890"), comma, dot), QStringLiteral("3;0"));
    EXPECT_EQ(SysInfoText::Grouping(QStringLiteral("-$1,234,567,890.00"), comma, dot), QStringLiteral("3;0"));
    EXPECT_EQ(SysInfoText::Grouping(QStringLiteral("1,23,45,67,890"), comma, dot), QStringLiteral("3;2;0"));
    EXPECT_EQ(SysInfoText::Grouping(QStringLiteral("1234567,890"), comma, dot), QStringLiteral("3"));
    EXPECT_EQ(SysInfoText::Grouping(QStringLiteral("1234567890"), comma, dot), QStringLiteral("0"));
    EXPECT_EQ(SysInfoText::Grouping(QStringLiteral("1.234.567.890,00 \u20ac"), dot, comma), QStringLiteral("3;0"));
}

TEST_F(SystemInfo, EveryPageFilled)
{
    // No timer list is passed, so the memory figures are read once from the given file.
    TfrmSysInfo d(nullptr, nullptr, writeMemInfo(memInfoText(4000000, 500000)));
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("System Information"));
    EXPECT_EQ(d.size(), QSize(513, 308));

    QStringList titles;
    for (int i = 0; i < d.PageControl1->count(); ++i)
        titles << d.PageControl1->tabText(i);
    EXPECT_EQ(titles, (QStringList{"System", "Additional", "Memory", "Keyboard", "Fonts", "Printers", "Environment",
                                   "Locale"}));

    // Every page must show at least one non-blank value, taken from labels named with a value
    // prefix or from the page's text memo.
    for (int i = 0; i < d.PageControl1->count(); ++i) {
        SCOPED_TRACE(titles.value(i).toStdString());
        QWidget* page = d.PageControl1->widget(i);
        QStringList texts;
        for (const QLabel* l : page->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^value"))))
            texts << l->text();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(page))
            texts << memo->toPlainText();
        ASSERT_FALSE(texts.isEmpty());
        for (const QString& t : texts)
            EXPECT_FALSE(t.trimmed().isEmpty());
    }
    // The locale page, at index 7, is expected to carry 27 value labels.
    EXPECT_EQ(d.PageControl1->widget(7)->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^value"))).size(), 27);

    // The values come from the system.
    EXPECT_EQ(d.Value(QStringLiteral("Processors")), QString::number(QThread::idealThreadCount()));
    EXPECT_EQ(d.Value(QStringLiteral("Computer name")), QSysInfo::machineHostName());
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(d.Value(QStringLiteral("Screen width")), QString::number(screen.width()) + QStringLiteral(" Pixel"));
    EXPECT_EQ(d.Value(QStringLiteral("Screen height")), QString::number(screen.height()) + QStringLiteral(" Pixel"));
    EXPECT_TRUE(d.Value(QStringLiteral("Colour depth")).endsWith(QStringLiteral(" bit")));
    EXPECT_TRUE(d.Value(QStringLiteral("Difference to UTC")).endsWith(QStringLiteral(" min")));
    EXPECT_EQ(d.Value(QStringLiteral("Decimal separator")), QLocale::system().decimalPoint());
    EXPECT_TRUE(d.MemoFonts->toPlainText().split(u'\n').contains(QFontDatabase::families().value(0)));
    // The environment memo must list the variable that points at the registry file in the fixture
    // directory.
    EXPECT_TRUE(d.MemoEnvironment->toPlainText().split(u'\n').contains(
        QStringLiteral("VELKOR_HIVE=") + dir.filePath(QStringLiteral("Velkor.reg"))));
    EXPECT_EQ(d.MemLabels[0]->text(), QStringLiteral("4000000/ 16000000 kBytes"));
    EXPECT_EQ(d.MemBars[0]->value(), 25);

    // Every change of page fills every page again.
    d.MemoFonts->clear();
    // Switching to the memory page refills the fonts memo as well, showing that a page change
    // fills every page.
    d.PageControl1->setCurrentIndex(2);
    EXPECT_FALSE(d.MemoFonts->toPlainText().isEmpty());
}

TEST_F(SystemInfo, MemoryFollowsTheFileAndStopsAfterClose)
{
    TTimerList timers;
    const QString path = writeMemInfo(memInfoText(4000000, 500000));
    // With a timer list, the memory figures are re-read from the file on each tick while the
    // dialog is open.
    TfrmSysInfo d(nullptr, &timers, path);
    d.show();
    EXPECT_TRUE(d.MemoryTicking());
    EXPECT_EQ(d.MemLabels[0]->text(), QStringLiteral("4000000/ 16000000 kBytes"));

    writeMemInfo(memInfoText(3000000, 400000));
    timers.Tick();
    EXPECT_EQ(d.MemLabels[0]->text(), QStringLiteral("3000000/ 16000000 kBytes"));
    EXPECT_EQ(d.MemLabels[2]->text(), QStringLiteral("400000/ 2000000 kBytes"));
    // The page-file bar is 400000 of 2000000, which is 20 percent.
    EXPECT_EQ(d.MemBars[2]->value(), 20);

    // A field that goes missing shows "N/A".
    writeMemInfo(QByteArray(memInfoText(3000000, 400000)).replace("SwapFree:", "SwapGone:"));
    timers.Tick();
    EXPECT_EQ(d.MemLabels[2]->text(), QStringLiteral("N/A"));
    EXPECT_EQ(d.MemBars[2]->value(), 0);

    // Closing must drop the dialog's timer client, so a later tick leaves the last figures in
    // place.
    d.close();
    EXPECT_FALSE(d.MemoryTicking());
    EXPECT_EQ(timers.ClientCount(), 0);
    writeMemInfo(memInfoText(2000000, 300000));
    timers.Tick();
    EXPECT_EQ(d.MemLabels[0]->text(), QStringLiteral("3000000/ 16000000 kBytes"));
}

TEST_F(SystemInfo, HelpItemOpensTheDialogModally)
{
    // Launches the console and finds Help, then System Info, by their texts.
    start();
    QMenu* help = nullptr;
    for (QAction* a : form->menuBar()->actions())
        if (a->text() == QStringLiteral("&Help"))
            help = a->menu();
    ASSERT_NE(help, nullptr);
    QAction* item = nullptr;
    for (QAction* a : help->actions())
        if (a->text() == QStringLiteral("System Info"))
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->toolTip(), QStringLiteral("System Info"));

    const int clientsBefore = data->TimerList->ClientCount();
    QPointer<TfrmSysInfo> seen;
    bool modal = false, ticking = false;
    QWidget* parent = nullptr;
    QString title;
    // Closes the dialog once it runs; gives up after a generous while so a fault cannot hang.
    QTimer poll;
    int turns = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TfrmSysInfo*>(QApplication::activeModalWidget());
        if (d) {
            seen = d;
            modal = d->isModal();
            ticking = d->MemoryTicking();
            parent = d->parentWidget();
            title = d->windowTitle();
            d->close();
        } else if (++turns > 500) {
            poll.stop();
        }
    });
    poll.start(10);
    item->trigger();
    poll.stop();

    EXPECT_TRUE(modal);
    EXPECT_TRUE(ticking);
    EXPECT_EQ(parent, form.get());
    EXPECT_EQ(title, QStringLiteral("System Information"));
    // Freed when it closed, and off the console's timer list.
    EXPECT_TRUE(seen.isNull());
    EXPECT_EQ(data->TimerList->ClientCount(), clientsBefore);
}
