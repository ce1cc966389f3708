/*
 * Captures the window into an image and sends it either to a file or to one printer page.
 * PrintToFile and printNow both capture first through the Capture hook and only then pick where
 * the image goes. For a file, the name comes from FreeFileName with the time-of-day name when
 * quick print is on, else from the TSaveToBitmap dialog; SaveBitmap then writes BMP through
 * QSaveFile, or TIFF after converting to an 8-bit palette. Printing waits PrintDelayMs on a
 * single-shot timer that printPending guards. printPath and quickPrint are kept in the settings
 * root by Load and Save, and the lazily made QPrinter is shared by setup and printing.
 */
#include "shell/tools/screen_prints.h"

#include "core/data_folder.h"
#include "core/registry_ctrl.h"
#include "shell/tools/screen_capt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>

namespace {

// Value names under "#ROOT" shared by Load and Save; renaming one makes Load fall back to its
// defaults for settings stored earlier.
const QString PrintsRootKey = QStringLiteral("#ROOT");
const QString QuickPrintValue = QStringLiteral("QuickPrint");
const QString PrintPathValue = QStringLiteral("PrintPath");

// The wait cursor for as long as it lives.
class TScreenPrintsWaitCursor
{
public:
    // The override cursor is pushed here and popped in the destructor, so every return path of
    // PrintBitmap restores it; copying is deleted so one push is never popped twice.
    TScreenPrintsWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TScreenPrintsWaitCursor() { QApplication::restoreOverrideCursor(); }
    TScreenPrintsWaitCursor(const TScreenPrintsWaitCursor&) = delete;
    TScreenPrintsWaitCursor& operator=(const TScreenPrintsWaitCursor&) = delete;
};

// Takes only the directory part, so it works for a file that does not exist yet, e.g.
// "/tmp/prints/9-05-07.BMP" gives "/tmp/prints".
QString screenPrintsFolderOf(const QString& FileName)
{
    return QDir::toNativeSeparators(QFileInfo(FileName).absolutePath());
}

} // namespace

namespace ScreenPrint {

void DrawBitmap(QPainter& Canvas, const QRect& Rect, const QImage& Bitmap)
{
    Canvas.drawImage(Rect, Bitmap);
}

QString PrintBitmap(QPrinter& Printer, const QImage& Bitmap)
{
    // Rejected before the wait cursor and painter, so an empty image never opens a print job.
    if (Bitmap.isNull() || Bitmap.width() <= 0 || Bitmap.height() <= 0)
        return QStringLiteral("nothing to print");
    TScreenPrintsWaitCursor wait;
    QPainter painter;
    // A printer with neither a name nor an output file is reported as "no printer"; any other
    // failure to begin is reported as a start failure.
    if (!painter.begin(&Printer))
        return Printer.printerName().isEmpty() && Printer.outputFileName().isEmpty()
                   ? QStringLiteral("no printer")
                   : QStringLiteral("the printer cannot start");
    // Only the page size goes to PageFit, so the fitted rectangle is placed in the painter's own
    // coordinates.
    const QRect page = Printer.pageRect(QPrinter::DevicePixel).toRect();
    DrawBitmap(painter, ScreenCapt::PageFit(Bitmap.width(), Bitmap.height(), page.width(), page.height()), Bitmap);
    // end() finishes the page, and its failure is reported apart from a failure to begin.
    if (!painter.end())
        return QStringLiteral("the page did not finish");
    return {};
}

// Checks existence only and creates nothing; the counter starts at 2, e.g. "9-05-07.BMP" taken
// gives "9-05-07-2.BMP", then "9-05-07-3.BMP".
QString FreeFileName(const QString& Folder, const QString& Name)
{
    const QDir dir(Folder);
    QString candidate = dir.filePath(Name);
    if (!QFileInfo::exists(candidate))
        return candidate;
    // Only the last dot splits, so "a.b.BMP" becomes "a.b-2.BMP"; a name without a dot gets the
    // number at its end.
    const int dot = Name.lastIndexOf(u'.');
    const QString base = dot < 0 ? Name : Name.left(dot);
    const QString ext = dot < 0 ? QString() : Name.mid(dot);
    for (int n = 2;; ++n) {
        candidate = dir.filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(ext));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString SaveBitmap(const QString& FileName, const QImage& Bitmap)
{
    const QString ext = QFileInfo(FileName).suffix();
    // The extension is checked before the image, so a wrong extension is reported even when
    // nothing was captured.
    const bool bmp = ext.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    const bool tif = ext.compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0;
    if (!bmp && !tif)
        return QStringLiteral("only .BMP and .TIF files can be written");
    if (Bitmap.isNull())
        return QStringLiteral("nothing was captured");
    if (tif)
        return ScreenCapt::SaveToTiff(FileName, Bitmap.convertToFormat(QImage::Format_Indexed8));
    // QSaveFile writes aside and replaces FileName only on commit, so a failed write leaves an
    // existing file as it was.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!Bitmap.save(&file, "BMP")) {
        // A device error gives its own message; an encoder failure without one gets the generic
        // text.
        const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("cannot write");
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace ScreenPrint

// ---- the save dialog -----------------------------------------------------------------------------

TSaveToBitmap::TSaveToBitmap()
{
    // Runs the dialog modally; the first selected file, or empty when it was cancelled.
    Choose = [](QFileDialog& Dialog) {
        return Dialog.exec() == QDialog::Accepted ? Dialog.selectedFiles().value(0) : QString();
    };
    Clock = [] { return QTime::currentTime(); };
}

// The folder is the one last chosen, else StartFolder. The proposal has no extension, so the
// dialog's default suffix makes it ".BMP" unless another is typed. On cancel the previous name is
// returned, so callers must check Confirmed().
QString TSaveToBitmap::FileName(QWidget* Parent, const QString& StartFolder)
{
    QFileDialog dialog(Parent, QStringLiteral("Save to Bitmap"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Bitmap (*.BMP *.bmp)"), QStringLiteral("TIFF (*.TIF *.tif)")});
    dialog.setDefaultSuffix(QStringLiteral("BMP"));
    const QString folder = lastFolder.isEmpty() ? StartFolder : lastFolder;
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.selectFile(ScreenCapt::AutoName(Clock ? Clock() : QTime::currentTime()));
    const QString chosen = Choose ? Choose(dialog) : QString();
    confirmed = !chosen.isEmpty();
    if (confirmed) {
        lastFileName = chosen;
        lastFolder = screenPrintsFolderOf(chosen);
    }
    return lastFileName;
}

// ---- the prints ----------------------------------------------------------------------------------

TScreenPrints::TScreenPrints(QWidget* Window, TRegistryCtrl* Reg)
    : QObject(Window), window(Window), reg(Reg)
{
    // The whole client area of the window.
    Capture = [](QWidget* w, QImage& Image) { return ScreenCapt::CaptureScreen(w, w->rect(), Image); };
    PrinterSetup = [](QPrinter& p, QWidget* Parent) {
        QPrintDialog dialog(&p, Parent);
        return dialog.exec() == QDialog::Accepted;
    };
    DataFolder = [] { return DataFolder::Path(); };
    Clock = [] { return QTime::currentTime(); };
    // Forwards at each call, so a Clock set later on TScreenPrints also names the dialog's
    // proposal.
    SaveDialog.Clock = [this] { return Clock ? Clock() : QTime::currentTime(); };
    // The starting folder until Load or SetPrintPath replaces it.
    printPath = DataFolder();
}

TScreenPrints::~TScreenPrints() = default;

void TScreenPrints::Load()
{
    // Without a settings store the constructor's values stay.
    if (!reg)
        return;
    printPath = reg->ReadString(PrintsRootKey, PrintPathValue, DataFolder ? DataFolder() : QString());
    // Goes through SetQuickPrint so that actions already made by AddTo show the loaded state.
    SetQuickPrint(reg->ReadBool(PrintsRootKey, QuickPrintValue, false));
}

void TScreenPrints::Save()
{
    if (!reg)
        return;
    reg->WriteString(PrintsRootKey, PrintPathValue, printPath);
    reg->WriteBool(PrintsRootKey, QuickPrintValue, quickPrint);
}

void TScreenPrints::AddTo(QMenu* FileMenu, QToolBar* Bar)
{
    // The submenu is parented to FileMenu; insertMenu before actions().value(0) appends when
    // FileMenu is empty, because value(0) is then null.
    PrintMenu = new QMenu(QStringLiteral("&Print"), FileMenu);
    QuickPrintAction = PrintMenu->addAction(QStringLiteral("&Quick Print On"));
    QuickPrintAction->setCheckable(true);
    // Qt has already flipped the check mark; ToggleQuickPrint flips quickPrint and sets both
    // actions to match.
    connect(QuickPrintAction, &QAction::triggered, this, [this] { ToggleQuickPrint(); });
    SetupPrinterAction = PrintMenu->addAction(QStringLiteral("&Setup Printer"), this, &TScreenPrints::SetupPrinter);
    ToFileAction = PrintMenu->addAction(QStringLiteral("To &File"), this, &TScreenPrints::PrintToFile);
    ToFileAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ToPrinterAction = PrintMenu->addAction(QStringLiteral("To &Printer"), this, &TScreenPrints::PrintToPrinter);
    ToPrinterAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Re-syncs the check mark each time the menu opens, so changes made from the tool bar or by
    // Load show.
    connect(PrintMenu, &QMenu::aboutToShow, this, [this] { QuickPrintAction->setChecked(quickPrint); });
    if (FileMenu)
        FileMenu->insertMenu(FileMenu->actions().value(0), PrintMenu);
    // The shortcuts work while the menu is closed.
    if (window)
        window->addActions({ToFileAction, ToPrinterAction});

    if (!Bar)
        return;
    Bar->addAction(QStringLiteral("Print to Printer"), this, &TScreenPrints::PrintToPrinter);
    Bar->addAction(QStringLiteral("Print to File"), this, &TScreenPrints::PrintToFile);
    Bar->addAction(QStringLiteral("Printer Setup"), this, &TScreenPrints::SetupPrinter);
    // Kept so SetQuickPrint can keep this button's check mark in step with the menu item.
    QuickPrintButton = Bar->addAction(QStringLiteral("Quick Print"));
    QuickPrintButton->setToolTip(QStringLiteral("Toggle Quick Print"));
    QuickPrintButton->setCheckable(true);
    QuickPrintButton->setChecked(quickPrint);
    connect(QuickPrintButton, &QAction::triggered, this, [this] { ToggleQuickPrint(); });
}

void TScreenPrints::SetQuickPrint(bool On)
{
    quickPrint = On;
    // Either action may be null when AddTo has not run or had no tool bar.
    for (QAction* a : {QuickPrintAction, QuickPrintButton})
        if (a)
            a->setChecked(On);
}

QPrinter& TScreenPrints::Printer()
{
    // High resolution, made once and kept, so choices from Setup Printer carry over to later
    // prints.
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void TScreenPrints::SetupPrinter()
{
    if (PrinterSetup)
        PrinterSetup(Printer(), window);
}

void TScreenPrints::status(const QString& Text)
{
    if (Status)
        Status(Text);
}

bool TScreenPrints::captureWindow(QImage& Image)
{
    // Cleared first, so a failed hook leaves no old image behind; a hook that reports success but
    // yields a null image still counts as a failure.
    Image = QImage();
    return Capture && Capture(window, Image) && !Image.isNull();
}

void TScreenPrints::PrintToFile()
{
    QImage bitmap;
    // Captured before any dialog opens, so the dialog never appears in the image.
    const bool captured = captureWindow(bitmap);
    // A print path that is not a directory falls back to the data folder, which is created; this
    // happens even when the capture failed.
    if (!QFileInfo(printPath).isDir() && DataFolder) {
        printPath = DataFolder();
        QDir().mkpath(printPath);
    }
    // Nothing to save: no file is asked for, none is touched.
    if (!captured) {
        status(QStringLiteral("Screen capture failed: nothing saved"));
        return;
    }
    QString fileName;
    if (quickPrint) {
        // Time-of-day names repeat within a second, so FreeFileName adds a counter rather than
        // overwrite; the ".BMP" suffix selects the BMP writer.
        fileName = ScreenPrint::FreeFileName(printPath, ScreenCapt::AutoFileName(Clock ? Clock() : QTime::currentTime()));
    } else {
        fileName = SaveDialog.FileName(window, printPath);
        if (!SaveDialog.Confirmed())
            return;
    }
    // Remembered before saving, so a failed save still moves the print path.
    printPath = screenPrintsFolderOf(fileName);
    const QString why = ScreenPrint::SaveBitmap(fileName, bitmap);
    if (!why.isEmpty()) {
        status(QStringLiteral("%1 not saved: %2").arg(QDir::toNativeSeparators(fileName), why));
        return;
    }
    emit Saved(fileName);
}

void TScreenPrints::PrintToPrinter()
{
    // Triggers that arrive while a print waits are dropped, so one print results.
    if (printPending)
        return;
    printPending = true;
    // The timer's context is this object, so the lambda does not run once it is destroyed.
    QTimer::singleShot(PrintDelayMs, this, [this] {
        printPending = false;
        printNow();
    });
}

void TScreenPrints::printNow()
{
    QImage bitmap;
    const bool captured = captureWindow(bitmap);
    // Without quick print the setup dialog must be shown and accepted; cancelling returns
    // silently. The capture is taken before the dialog, so the dialog is not in the picture.
    if (!quickPrint && !(PrinterSetup && PrinterSetup(Printer(), window)))
        return;
    // A failed capture is reported only after the setup dialog, so the user learns of it after
    // choosing a printer.
    if (!captured) {
        status(QStringLiteral("Screen capture failed: nothing printed"));
        return;
    }
    const QString why = ScreenPrint::PrintBitmap(Printer(), bitmap);
    if (!why.isEmpty()) {
        status(QStringLiteral("Not printed: %1").arg(why));
        return;
    }
    emit Printed();
}
