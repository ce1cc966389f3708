#pragma once

// TfrmSysInfo: the "System Information" dialog of the Help menu. Read-only facts about the
// computer on a few pages, and the memory figures, refreshed on every tick of the console's
// one-second timer list while the dialog is open.

#include "shell/tools/mem_info.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <array>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTabWidget;
class QVBoxLayout;
class TTimerClient;
class TTimerList;

namespace SysInfoText {

// The separator of a date or time format: its first character, outside quotes, that is neither
// a field letter nor a blank ("" when none).
QString FormatSeparator(const QString& Format);
// The digit grouping of a formatted number, right to left, as "3;0": each group size once, a
// trailing 0 when the last size repeats; "0" when the number is not grouped.
QString Grouping(const QString& Number, const QString& GroupSeparator, const QString& DecimalPoint);

} // namespace SysInfoText

class TfrmSysInfo : public QDialog
{
    Q_OBJECT
public:
    // Timers: the console's one-second timer list (the dialog keeps one of its own when none).
    explicit TfrmSysInfo(QWidget* Parent, TTimerList* Timers = nullptr,
                         const QString& MemInfoPath = MemInfo::DefaultPath);
    ~TfrmSysInfo() override;

    // Shows the dialog modally over Parent and frees it when it closes.
    static void Execute(QWidget* Parent, TTimerList* Timers);

    // Every page, as on every change of page.
    void FillPages();
    // The three memory bars and labels, from the meminfo file.
    void UpdateMemory();
    // True while the memory figures follow the timer list.
    bool MemoryTicking() const;

    // The text beside a caption ("" when there is no such row).
    QString Value(const QString& Caption) const;

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* MemoFonts = nullptr;
    QPlainTextEdit* MemoPrinters = nullptr;
    QPlainTextEdit* MemoEnvironment = nullptr;
    std::array<QProgressBar*, 3> MemBars{};   // physical, virtual, page file
    std::array<QLabel*, 3> MemLabels{};

public slots:
    void done(int Result) override;

private:
    QWidget* addPage(const QString& Title, const QStringList& Captions, bool Scrolled = false);
    void setValue(const QString& Caption, const QString& Text);

    QString memInfoPath;
    TTimerList* ownTimers = nullptr;
    TTimerClient* memTick = nullptr;
    QHash<QString, QLabel*> values;
};
