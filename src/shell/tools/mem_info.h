#pragma once

// The memory figures of the System Information dialog, read from a meminfo file (the kernel's
// /proc/meminfo, or a test's own). Widget-free.

#include <QByteArray>
#include <QString>

#include <optional>

namespace MemInfo {

const QString DefaultPath = QStringLiteral("/proc/meminfo");

// One figure in kB; a field the file lacks (or cannot be read) is empty.
struct TFigure
{
    std::optional<qint64> Free;
    std::optional<qint64> Total;
    bool Known() const { return Free && Total; }
};

struct TMemory
{
    TFigure Physical;   // MemAvailable / MemTotal
    TFigure Virtual;    // CommitLimit - Committed_AS / CommitLimit
    TFigure PageFile;   // SwapFree / SwapTotal
};

TMemory Parse(const QByteArray& Text);
// An unreadable file gives no figure at all.
TMemory Read(const QString& Path = DefaultPath);

// "<free>/ <total> kBytes", or "N/A" when either is unknown.
QString Label(const TFigure& Figure);
// The free share in percent (0 when unknown or the total is 0).
int Percent(const TFigure& Figure);

} // namespace MemInfo
