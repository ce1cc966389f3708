#pragma once

// TAppList: the pane forms of the open application in layout order (listed, not owned), with
// which the main window cycles and zooms the panes and command clients reach them.

#include "shell/basic_app_form.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class TAppCommsServerSocket;
class TQXSplitterPane;

class TAppList
{
public:
    void Add(TBasicAppForm* Form);
    void Clear();
    int Count() const { return int(forms.size()); }
    TBasicAppForm* GetApp(int Index) const;
    bool ValidIndex(int Index) const { return Index >= 0 && Index < Count(); }

    void SaveAll();
    void ActivateFirst();
    // The next pane (skipping one keyed "Blank") becomes active; nothing with fewer than two.
    void Cycle();
    // Only the active pane shows, or every pane again; nothing with fewer than two.
    void ToggleZoom();
    TQXSplitterPane* GetPane(int Index) const;
    void GetAppKeys(QStringList* List) const;
    int IndexOfActive() const;   // the first form with its bar merged; 0 when none

    // Offered to each pane in turn until one takes it.
    void SetNodePos(const TAppCmdNodePos& Pos);
    bool GetNodePos(TAppCmdNodePos& Pos);

    int GetColour(int Index) const;
    void GetColours(int Index, QString& Names) const;
    void SetColour(int Index, int Scheme);
    void DesignColour(int Index);

    int Current = 0;
    bool Zoomed = false;
    std::function<void(TAppList* Sender, bool Zoomed)> OnZoom;
    // Receives the panes' reports; none drops them.
    QPointer<TAppCommsServerSocket> Server;

private:
    void setPaneVisible(int Index, bool Visible);

    QList<QPointer<TBasicAppForm>> forms;
};
