#pragma once

// Screen prints of the main window: to a ".BMP" or ".TIF" file (named by the time of day when
// Quick Print is on, else by the "Save to Bitmap" dialog) or on one page of the printer. The
// File > Print submenu and the "Print" tool bar's buttons drive it; the print settings live in
// the settings root from the window's making to its end.

#include <QImage>
#include <QObject>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QMenu;
class QPainter;
class QPrinter;
class QRect;
class QToolBar;
class QWidget;
class TRegistryCtrl;

namespace ScreenPrint {

// Bitmap stretched into Rect of Canvas.
void DrawBitmap(QPainter& Canvas, const QRect& Rect, const QImage& Bitmap);
// Bitmap on one page of Printer, as wide (or as tall) as the page allows and centred; the wait
// cursor shows meanwhile. Empty on success, else why not.
QString PrintBitmap(QPrinter& Printer, const QImage& Bitmap);
// Name inside Folder, or, when that file exists, "-2", "-3" ... inserted before its extension.
QString FreeFileName(const QString& Folder, const QString& Name);
// Writes Bitmap by the extension of FileName (".bmp" or ".tif", either case); any other writes
// nothing. An existing file is replaced only by a complete one. Empty on success, else why not.
QString SaveBitmap(const QString& FileName, const QImage& Bitmap);

} // namespace ScreenPrint

// The "Save to Bitmap" dialog: proposes the time of day as name and starts in the folder last
// chosen.
class TSaveToBitmap
{
public:
    // Runs the prepared dialog: the file chosen, empty when cancelled.
    std::function<QString(QFileDialog& Dialog)> Choose;
    std::function<QTime()> Clock;

    TSaveToBitmap();
    // The file chosen (remembered with its folder), or the previous one when cancelled (empty
    // before any choice). StartFolder is used until a folder was chosen.
    QString FileName(QWidget* Parent, const QString& StartFolder = QString());
    // Whether the last FileName call was confirmed.
    bool Confirmed() const { return confirmed; }
    QString LastFolder() const { return lastFolder; }

private:
    QString lastFileName;
    QString lastFolder;
    bool confirmed = false;
};

class TScreenPrints : public QObject
{
    Q_OBJECT
public:
    // Window: what is printed, and the dialogs' parent. Reg: where the print settings live.
    TScreenPrints(QWidget* Window, TRegistryCtrl* Reg);
    ~TScreenPrints() override;

    // The root values "QuickPrint" and "PrintPath".
    void Load();
    void Save();

    // The File > Print submenu, put before the first item of FileMenu, and the buttons of Bar.
    void AddTo(QMenu* FileMenu, QToolBar* Bar);

    bool QuickPrint() const { return quickPrint; }
    void SetQuickPrint(bool On);
    void ToggleQuickPrint() { SetQuickPrint(!quickPrint); }
    QString PrintPath() const { return printPath; }
    void SetPrintPath(const QString& Path) { printPath = Path; }

    void PrintToFile();
    // After a short wait, so that the menu has gone from the screen.
    void PrintToPrinter();
    void SetupPrinter();

    // The printer prints go to, made when first needed.
    QPrinter& Printer();

    // --- hooks ----------------------------------------------------------------------------------
    TSaveToBitmap SaveDialog;
    // The time of day that names quick prints and the dialog's proposal.
    std::function<QTime()> Clock;
    // Copies the window into the image: false when that failed.
    std::function<bool(QWidget* Window, QImage& Image)> Capture;
    // The printer setup dialog: false when cancelled.
    std::function<bool(QPrinter& Printer, QWidget* Parent)> PrinterSetup;
    // A status for a few seconds.
    std::function<void(const QString& Text)> Status;
    // Where quick prints go when PrintPath is no folder.
    std::function<QString()> DataFolder;

    // The wait before a print to the printer, in milliseconds.
    int PrintDelayMs = 500;

    QAction* QuickPrintAction = nullptr;     // "&Quick Print On"
    QAction* SetupPrinterAction = nullptr;   // "&Setup Printer"
    QAction* ToFileAction = nullptr;         // "To &File"
    QAction* ToPrinterAction = nullptr;      // "To &Printer"
    QAction* QuickPrintButton = nullptr;     // "Quick Print"
    QMenu* PrintMenu = nullptr;              // "&Print"

signals:
    // A page went to the printer, or a file was written.
    void Printed();
    void Saved(const QString& FileName);

private:
    void printNow();
    bool captureWindow(QImage& Image);
    void status(const QString& Text);

    QWidget* window;
    TRegistryCtrl* reg;
    std::unique_ptr<QPrinter> printer;
    bool quickPrint = false;
    QString printPath;
    bool printPending = false;
};
