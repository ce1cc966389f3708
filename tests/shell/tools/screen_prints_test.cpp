/*
 * Tests screen prints. PrintBitmap puts a picture on a single page; the result is checked by
 * rendering the PDF with pdftoppm and measuring where the ink lies. The main window's
 * TScreenPrints is driven through its actions, with its clock, status line, save dialog, capture
 * and printer setup replaced by hooks that record what they were given. Each fixture test starts
 * the shell with a 640 × 480 form, a prints folder in the temporary folder, and a printer writing
 * a PDF, so outcomes show up as files, status messages and counters.
 */
#include "shell/shell_fixture.h"

#include "core/data_folder.h"
#include "shell/tools/screen_prints.h"

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QToolBar>

#include <unistd.h>

using namespace ShellTest;

namespace {

// The first page of a PDF as pdftoppm renders it at 50 dpi; null when it could not.
QImage screenPrintsPdfPage(const QString& Pdf, QString& Error)
{
    // With -singlefile, pdftoppm writes one image named after the prefix plus .png. At -r 50 the
    // render stays small for the pixel scan below.
    const QString prefix = Pdf + QStringLiteral("-page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                                         QStringLiteral("-singlefile"), Pdf, prefix});
    // A timeout, crash or non-zero exit returns a null image, with the tool's error and its stderr
    // in Error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        Error = QStringLiteral("pdftoppm: ") + p.errorString() + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    QImage page(prefix + QStringLiteral(".png"));
    if (page.isNull())
        Error = QStringLiteral("no page image");
    return page;
}

// The box of the page's pixels that are not paper white.
QRect screenPrintsInkBox(const QImage& Page)
{
    // The box starts inverted, so the first ink pixel sets all four edges; x1 stays -1 when there
    // is none.
    int x0 = Page.width(), y0 = Page.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < Page.height(); ++y)
        for (int x = 0; x < Page.width(); ++x) {
            const QRgb c = Page.pixel(x, y);
            // Only pixels with every channel at 200 or above count as paper.
            if (qRed(c) < 200 || qGreen(c) < 200 || qBlue(c) < 200) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    // Edges are inclusive: ink only at (3,4) and (5,9) gives a box from 3,4 to 5,9, 3 wide and 6
    // high. A page with no ink gives a null rectangle.
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// A PDF printer on a margin-free A4 page at a fixed resolution.
void screenPrintsToPdf(QPrinter& Printer, const QString& Pdf)
{
    // Zero margins let a fitted picture reach the page edges, which the fill checks rely on. A
    // fixed resolution keeps the page's device size the same from run to run.
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Pdf);
    Printer.setResolution(150);
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

QImage screenPrintsPicture(int W, int H)
{
    // Dark blue with a grey middle quarter. Every pixel is dark enough to count as ink, so the ink
    // box is the printed picture's box.
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 64));
    QPainter p(&img);
    p.fillRect(W / 4, H / 4, W / 2, H / 2, qRgb(128, 128, 128));
    return img;
}

} // namespace

// ---- one page on the printer ------------------------------------------------------------------------

TEST(PrintOutput, WideAndTallPicturesFillThePageCentred)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case { const char* name; int w, h; bool wide; };
    // On an A4 portrait page, 800 × 200 is wider in shape and 150 × 900 taller, so one must fill
    // the width and the other the height.
    for (const Case& c : {Case{"wide", 800, 200, true}, Case{"tall", 150, 900, false}}) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        screenPrintsToPdf(printer, pdf);
        EXPECT_EQ(ScreenPrint::PrintBitmap(printer, screenPrintsPicture(c.w, c.h)), QString());
        // PrintBitmap sets a wait cursor while printing and must remove it before returning.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor stays";
        QString error;
        const QImage page = screenPrintsPdfPage(pdf, error);
        ASSERT_FALSE(page.isNull()) << qPrintable(error);
        const QRect ink = screenPrintsInkBox(page);
        ASSERT_TRUE(ink.isValid()) << "blank page";
        const int W = page.width(), H = page.height();
        if (c.wide) {
            // Within a pixel of both side edges at 50 dpi, with equal space above and below to
            // within 2 px, and the picture's 1 : 4 shape kept to within 0.02.
            EXPECT_LE(ink.left(), 1);
            EXPECT_GE(ink.right(), W - 2);
            EXPECT_NEAR(ink.top(), H - 1 - ink.bottom(), 2) << "not centred vertically";
            EXPECT_NEAR(double(ink.height()) / ink.width(), double(c.h) / c.w, 0.02);
        } else {
            // Top to bottom this time, centred across, keeping the 1 : 6 shape.
            EXPECT_LE(ink.top(), 1);
            EXPECT_GE(ink.bottom(), H - 2);
            EXPECT_NEAR(ink.left(), W - 1 - ink.right(), 2) << "not centred horizontally";
            EXPECT_NEAR(double(ink.width()) / ink.height(), double(c.w) / c.h, 0.02);
        }
    }
}

TEST(PrintOutput, NothingToPrintOrNoPrinterRestoresTheCursor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    // The printer cannot start: its file's folder is a plain file.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    screenPrintsToPdf(printer, dir.filePath(QStringLiteral("plain/x.pdf")));
    // The printer cannot start, so a message is expected, and the cursor must still be restored.
    EXPECT_NE(ScreenPrint::PrintBitmap(printer, screenPrintsPicture(40, 30)), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
    screenPrintsToPdf(printer, pdf);
    // A null picture is refused with a message, and no PDF appears.
    EXPECT_NE(ScreenPrint::PrintBitmap(printer, QImage()), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(QFile::exists(pdf)) << "an empty capture was printed";
}

// ---- the main window's prints --------------------------------------------------------------------

namespace {

class ScreenPrints : public ShellFixture
{
protected:
    // Starts the shell with a shown form and replaces the prints' hooks. The clock always reads
    // 13:05:09, so automatic names are 13-05-09.BMP; status messages are collected; and the
    // printer writes page.pdf in the temporary folder.
    void SetUp() override
    {
        ShellFixture::SetUp();
        start();
        form->resize(640, 480);
        form->show();
        TestSupport::pumpPending();
        prints = form->ScreenPrints;
        ASSERT_NE(prints, nullptr);
        prints->Clock = [] { return QTime(13, 5, 9); };
        prints->Status = [this](const QString& t) { statuses << t; };
        // Records how the dialog was set up and answers with the next queued file name. An empty
        // queue gives an empty string, which the code treats as a cancel.
        prints->SaveDialog.Choose = [this](QFileDialog& d) {
            dialogs << &d;
            dialogTitle = d.windowTitle();
            dialogSuffix = d.defaultSuffix();
            dialogFilters = d.nameFilters();
            dialogFolder = d.directory().absolutePath();
            dialogProposal = d.selectedFiles().value(0);
            // Counts as warning before an overwrite only for a save dialog that keeps the
            // overwrite prompt.
            dialogWarns = d.acceptMode() == QFileDialog::AcceptSave && !d.testOption(QFileDialog::DontConfirmOverwrite);
            if (answers.empty())
                return QString();
            const QString a = answers.front();
            answers.pop_front();
            return a;
        };
        // Printer setup is counted and answered with setupAnswer, which is false, a cancel, unless
        // a test sets it.
        prints->PrinterSetup = [this](QPrinter&, QWidget*) {
            ++setups;
            return setupAnswer;
        };
        folder = dir.filePath(QStringLiteral("prints"));
        ASSERT_TRUE(QDir().mkpath(folder));
        // An existing folder to start from, so the print path is known before any test runs.
        prints->SetPrintPath(folder);
        // The form is the connection's context, so the count stops when the form is reset.
        QObject::connect(prints, &TScreenPrints::Printed, form.get(), [this] { ++printed; });
        pdf = dir.filePath(QStringLiteral("page.pdf"));
        screenPrintsToPdf(prints->Printer(), pdf);
    }

    QString at(const QString& name) const { return QDir(folder).filePath(name); }
    void toPrinter()
    {
        // Both counters are read first, so the wait tracks only this trigger's outcome.
        const int before = printed;
        const int asked = setups;
        prints->ToPrinterAction->trigger();
        // The print waits for the menu to go: done when printed or the setup was answered.
        ASSERT_TRUE(pumpUntil([&] { return printed > before || setups > asked; }, 10000));
        // One more pass over pending events before the test looks at the results.
        TestSupport::pumpPending();
    }

    TScreenPrints* prints = nullptr;
    QString folder, pdf;
    QStringList statuses;
    std::deque<QString> answers;
    QList<QFileDialog*> dialogs;
    QString dialogTitle, dialogSuffix, dialogFolder, dialogProposal;
    QStringList dialogFilters;
    bool dialogWarns = false;
    int setups = 0;
    int printed = 0;
    bool setupAnswer = false;
};

} // namespace

TEST_F(ScreenPrints, QuickPrintToFileNamesByTheTimeAndKeepsEarlierPrints)
{
    // Triggering the checkable action turns quick print on, and the tool button follows.
    prints->QuickPrintAction->trigger();
    ASSERT_TRUE(prints->QuickPrint());
    EXPECT_TRUE(prints->QuickPrintButton->isChecked());
    // With quick print on, To File saves without a dialog, under the clock's name, in the print
    // path.
    prints->ToFileAction->trigger();
    ASSERT_TRUE(QFile::exists(at(QStringLiteral("13-05-09.BMP")))) << qPrintable(statuses.join(u'\n'));
    QImageReader first(at(QStringLiteral("13-05-09.BMP")));
    EXPECT_EQ(first.format(), "bmp");
    // A BMP of the whole form, at the form's size.
    EXPECT_EQ(first.size(), form->size());
    const QByteArray firstBytes = [&] {
        QFile f(at(QStringLiteral("13-05-09.BMP")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // The same second again: a second file beside the first, which stays as it was.
    prints->ToFileAction->trigger();
    // Two more prints in the same second take the suffixes -2 and -3 rather than replacing the
    // first.
    prints->ToFileAction->trigger();
    for (const char* n : {"13-05-09-2.BMP", "13-05-09-3.BMP"}) {
        QImageReader again(at(QString::fromLatin1(n)));
        EXPECT_EQ(again.size(), form->size()) << n;
    }
    QFile f(at(QStringLiteral("13-05-09.BMP")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), firstBytes);
    EXPECT_TRUE(dialogs.isEmpty()) << "a quick print asked for a name";
    EXPECT_TRUE(statuses.isEmpty()) << qPrintable(statuses.join(u'\n'));
}

TEST_F(ScreenPrints, TheSaveDialogChoosesTheFormatByExtension)
{
    struct Case { const char* name; const char* format; };
    // The extension picks the format, in either case. A .png name is neither BMP nor TIFF, so it
    // is refused with a status naming the file.
    const Case cases[] = {{"x.tif", "tiff"}, {"y.BMP", "bmp"}, {"z.bmp", "bmp"}, {"w.TIF", "tiff"}, {"v.png", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statuses.clear();
        // Each case saves into a new folder of its own, so the change of print path shows every
        // time.
        const QString sub = dir.filePath(QStringLiteral("chosen-") + QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(sub));
        const QString file = QDir(sub).filePath(QString::fromLatin1(c.name));
        answers = {file};
        prints->ToFileAction->trigger();
        ASSERT_EQ(dialogs.size(), 1);
        dialogs.clear();
        EXPECT_EQ(dialogTitle, QStringLiteral("Save to Bitmap"));
        // The dialog proposes .BMP, offers the Bitmap and TIFF filters, and starts from the
        // clock's name.
        EXPECT_EQ(dialogSuffix, QStringLiteral("BMP"));
        EXPECT_TRUE(dialogWarns) << "a save dialog that replaces files without asking";
        ASSERT_EQ(dialogFilters.size(), 2);
        EXPECT_TRUE(dialogFilters[0].startsWith(QStringLiteral("Bitmap (")) && dialogFilters[0].contains(QStringLiteral("*.BMP")));
        EXPECT_TRUE(dialogFilters[1].startsWith(QStringLiteral("TIFF (")) && dialogFilters[1].contains(QStringLiteral("*.TIF")));
        EXPECT_TRUE(dialogProposal.contains(QStringLiteral("/13-05-09"))) << qPrintable(dialogProposal);
        if (c.format) {
            QImageReader r(file);
            EXPECT_EQ(r.format(), QByteArray(c.format));
            EXPECT_EQ(r.size(), form->size());
            EXPECT_TRUE(statuses.isEmpty()) << qPrintable(statuses.join(u'\n'));
        } else {
            EXPECT_FALSE(QFile::exists(file));
            ASSERT_EQ(statuses.size(), 1);
            EXPECT_TRUE(statuses[0].contains(file)) << qPrintable(statuses[0]);
        }
        // The folder of the chosen file is where prints go now, and where the dialog starts.
        EXPECT_EQ(prints->PrintPath(), QDir::toNativeSeparators(sub));
    }
    // One more To File with no answer queued is cancelled. It shows the dialog opening in the last
    // chosen folder, even though that save was refused.
    prints->ToFileAction->trigger();
    EXPECT_EQ(dialogFolder, QDir(dir.filePath(QStringLiteral("chosen-v.png"))).absolutePath());
}

TEST_F(ScreenPrints, CancelSavesNothingAndKeepsThePrintPath)
{
    // No answer queued means the dialog is cancelled: nothing is saved, no status is given, and
    // the print path stays as it was.
    prints->ToFileAction->trigger();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogFolder, QDir(folder).absolutePath());
    EXPECT_EQ(prints->PrintPath(), folder);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
}

TEST_F(ScreenPrints, AMissingPrintPathFallsBackToTheDataFolder)
{
    // A print path to a folder that does not exist, with quick print on so that no dialog is
    // involved.
    prints->SetPrintPath(dir.filePath(QStringLiteral("gone")));
    prints->SetQuickPrint(true);
    prints->ToFileAction->trigger();
    const QString data = DataFolder::Path();
    // The print path becomes the data folder, the print is written there, and the missing folder
    // is not created.
    EXPECT_EQ(QDir(prints->PrintPath()).absolutePath(), QDir(data).absolutePath());
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("13-05-09.BMP")))) << qPrintable(statuses.join(u'\n'));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone"))));
}

TEST_F(ScreenPrints, AFailedCaptureWritesAndPrintsNothing)
{
    // Capture always fails, so no save and no print should touch any file.
    prints->Capture = [](QWidget*, QImage&) { return false; };
    // An existing file with the name a save would use, to show that it is not replaced.
    QFile old(at(QStringLiteral("13-05-09.BMP")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    prints->SetQuickPrint(true);
    // Once by quick print and once through the dialog naming the old file. Each gives a status,
    // and the folder still holds only the old file.
    prints->ToFileAction->trigger();
    prints->SetQuickPrint(false);
    answers = {at(QStringLiteral("13-05-09.BMP"))};
    prints->ToFileAction->trigger();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("13-05-09.BMP")});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_TRUE(statuses[0].contains(QStringLiteral("capture failed"))) << qPrintable(statuses[0]);

    prints->SetQuickPrint(true);
    statuses.clear();
    // The printer path reports the failure too and makes no PDF. Its status comes only after the
    // menu has gone, so the test waits for it.
    prints->ToPrinterAction->trigger();
    ASSERT_TRUE(pumpUntil([&] { return !statuses.isEmpty(); }, 10000));
    EXPECT_TRUE(statuses[0].contains(QStringLiteral("capture failed"))) << qPrintable(statuses[0]);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ScreenPrints, AFolderThatCannotBeWrittenGivesAStatusAndKeepsTheOldFile)
{
    // A "folder" that is a plain file: nothing can be made inside it.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    // A plain file stands where the folder would be, so saving inside it must fail.
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString inPlain = plain + QStringLiteral("/x.BMP");
    answers = {inPlain};
    prints->ToFileAction->trigger();
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_TRUE(statuses[0].contains(inPlain)) << qPrintable(statuses[0]);
    // The status must say more than the path: at least 15 characters beyond it, for the reason.
    EXPECT_GT(statuses[0].size(), inPlain.size() + 15) << "no reason given: " << qPrintable(statuses[0]);

    // A read-only folder (not read-only to the superuser, who is skipped here).
    if (::geteuid() == 0)
        return;
    QFile old(at(QStringLiteral("13-05-09.BMP")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The folder is made read-only for its owner, while the old file inside stays readable.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    statuses.clear();
    answers = {at(QStringLiteral("13-05-09.BMP"))};
    prints->ToFileAction->trigger();
    // Write permission is restored right after the trigger, before any ASSERT can end the test, so
    // the temporary folder can still be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(statuses.size(), 1);
    EXPECT_TRUE(statuses[0].contains(at(QStringLiteral("13-05-09.BMP"))));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

TEST_F(ScreenPrints, QuickPrintToPrinterSkipsTheSetup)
{
    // Quick print goes straight to the printer: no setup is asked, one Printed signal is sent, and
    // the page carries ink.
    prints->SetQuickPrint(true);
    toPrinter();
    EXPECT_EQ(setups, 0);
    EXPECT_EQ(printed, 1) << qPrintable(statuses.join(u'\n'));
    QString error;
    const QImage page = screenPrintsPdfPage(pdf, error);
    ASSERT_FALSE(page.isNull()) << qPrintable(error);
    EXPECT_TRUE(screenPrintsInkBox(page).isValid()) << "blank page";
}

TEST_F(ScreenPrints, WithoutQuickPrintTheSetupIsAskedAndCancelPrintsNothing)
{
    // Without quick print the setup is asked first. Answering false prints nothing and makes no
    // PDF.
    toPrinter();
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(printed, 0);
    EXPECT_FALSE(QFile::exists(pdf));

    // Accepting the setup prints once, into the PDF.
    setupAnswer = true;
    toPrinter();
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(printed, 1) << qPrintable(statuses.join(u'\n'));
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(ScreenPrints, MenuToolBarAndSettingsAtTheRoot)
{
    // The File menu's first item is the Print submenu, whose items and shortcuts must come in this
    // order.
    QAction* first = form->FileMenu->actions().value(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(), QStringLiteral("&Print"));
    QStringList items;
    for (QAction* a : first->menu()->actions())
        items << a->text() + u'|' + a->shortcut().toString();
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Quick Print On|"), QStringLiteral("&Setup Printer|"),
                                  QStringLiteral("To &File|Ctrl+F"), QStringLiteral("To &Printer|Ctrl+P")}));
    QStringList buttons;
    for (QAction* a : form->PrintBar->actions())
        buttons << a->text();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Print to Printer"), QStringLiteral("Print to File"),
                                    QStringLiteral("Printer Setup"), QStringLiteral("Quick Print")}));
    EXPECT_EQ(prints->QuickPrintButton->toolTip(), QStringLiteral("Toggle Quick Print"));

    // The button toggles; the menu item shows the state when the menu opens.
    prints->QuickPrintButton->trigger();
    EXPECT_TRUE(prints->QuickPrint());
    // Unchecking the menu item directly leaves quick print on. The menu's aboutToShow then sets
    // the check back from the state.
    prints->QuickPrintAction->setChecked(false);
    emit first->menu()->aboutToShow();
    EXPECT_TRUE(prints->QuickPrintAction->isChecked());

    // Setup Printer asks the setup hook once.
    prints->SetupPrinterAction->trigger();
    EXPECT_EQ(setups, 1);

    // Dropping the form stores quick print and the print path under #ROOT. A new start reads them
    // back into the prints, button included.
    form.reset();
    EXPECT_TRUE(reg().ReadBool(QStringLiteral("#ROOT"), QStringLiteral("QuickPrint"), false));
    EXPECT_EQ(reg().ReadString(QStringLiteral("#ROOT"), QStringLiteral("PrintPath"), QString()), folder);
    start();
    EXPECT_TRUE(form->ScreenPrints->QuickPrint());
    EXPECT_TRUE(form->ScreenPrints->QuickPrintButton->isChecked());
    EXPECT_EQ(form->ScreenPrints->PrintPath(), folder);
}
