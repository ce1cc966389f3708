#pragma once

// TNavToolWindowsHost: the thin side of TNavToolWindows. It makes the course, depth and speed
// read-outs as tool windows of the main window, and the shell's GPS window with the program's
// console parts, as Velkor's main window makes it; it frees whatever is open when it goes.

#include "pellix/nav_sentence/nav_tool_windows.h"
#include "shell/console_parts.h"
#include "widgets/popup.h"

#include <QPointer>

#include <array>

class QWidget;

namespace Pellix {

class TfrmNavReadout;

class TNavToolWindowsHost : public TNavToolWindowsView
{
public:
    // Owner: the main window. Parts: the program's own (its globals, tick list and store).
    TNavToolWindowsHost(QWidget* Owner, const TConsoleParts& Parts);
    ~TNavToolWindowsHost() override;
    TNavToolWindowsHost(const TNavToolWindowsHost&) = delete;
    TNavToolWindowsHost& operator=(const TNavToolWindowsHost&) = delete;

    TNavToolWindows Logic;

    TfrmPopup* Form(TNavTool Tool) const { return forms[size_t(Tool)].data(); }
    TfrmNavReadout* Readout(TNavReadout Readout) const;

    bool NavToolVisible(TNavTool Tool) const override;
    void OpenNavTool(TNavTool Tool, QPoint* Posn, int* Size) override;
    void ReleaseNavTool(TNavTool Tool) override;
    void ShowNavText(TNavReadout Readout, const QString& Text) override;

private:
    QPointer<QWidget> owner;
    TConsoleParts parts;
    std::array<QPointer<TfrmPopup>, NavToolCount> forms;
};

}  // namespace Pellix
