#pragma once

// TBasicAppForm: base of every pane form of an application. Its settings key, pane key, head
// key and replay flag are set before the derived form's own construction runs. The active pane
// merges the actions of its own bar into the main menu bar from position 6 on.

#include "links/app_command_records.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMenuBar;
class TALed;
class TQXSplitterPane;
class TRegistryCtrl;

class TBasicAppForm : public QWidget
{
    Q_OBJECT
public:
    using TAppMsgEvent = std::function<void(TBasicAppForm* Sender, const QString& Text)>;

    // Reg (when given) is read for the pane's "Head" under RegPath.
    TBasicAppForm(QWidget* Owner, TRegistryCtrl* Reg, const QString& RegPath, const QString& AppKey, bool Replaying);
    ~TBasicAppForm() override;

    // --- operations the pane forms override ------------------------------------------------
    virtual void AfterFirstPaint() {}
    virtual void SaveSettings() {}
    // Hand-controller keys; the base hands them to the main window.
    virtual void VuskKey(QObject* Sender, uint8_t Key);
    // The position of node Pos.Node when the pane shows it.
    virtual bool GetNodePos(TAppCmdNodePos& Pos) { (void)Pos; return false; }
    // A node position a command client sends.
    virtual bool SetNodePos(const TAppCmdNodePos& Pos) { (void)Pos; return false; }
    virtual void DesignColour() {}
    virtual void SetColour(int Scheme) { (void)Scheme; }
    virtual void GetColours(QString& Names) { Names.clear(); }
    virtual int GetColour() { return 0; }

    // --- operations ------------------------------------------------------------------------
    bool HasRegistry() const;
    void DoAppMessage(const QString& Text);
    // Reports that reach every command client through the list of panes.
    void SendNodePos(const TAppCmdNodePos& Pos);
    void SendAux(const TAppCmdAuxString& Rec);
    void SendCursorReport(const TAppCmdCursor& Rec);
    // The LED turns on: lime for the master of its node, yellow otherwise.
    static void SetMasterLed(TALed* Led, bool IsMaster);
    // Made the active pane: the previous one is deactivated and this pane's bar merged.
    void Activate();
    void Deactivate();

    QPointer<TRegistryCtrl> RegCtrl;   // set by the pane form itself
    QString AppKey() const { return appKey; }
    QString RegPath() const { return regPath; }
    QString HeadKey() const { return headKey; }
    bool Replaying() const { return replaying; }
    bool BarsMerged() const { return barsMerged; }
    bool Painted() const { return painted; }
    QPointer<QWidget> AppBar;        // the pane's own bar, whose actions merge; none when it has none
    QPointer<QMenuBar> MainBar;      // the main window's menu bar
    QPointer<TQXSplitterPane> Pane;  // the split pane that hosts the form
    TAppMsgEvent OnAppMessage;
    std::function<void(TBasicAppForm* Sender, const TAppCmdNodePos& Pos)> OnNodePos;
    std::function<void(TBasicAppForm* Sender, const TAppCmdAuxString& Rec)> OnAux;
    std::function<void(TBasicAppForm* Sender, const TAppCmdCursor& Rec)> OnCursorReport;

    // The active pane form; none when no pane is active.
    static TBasicAppForm* ActiveAppForm();

    static constexpr int MergePosition = 6;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void unmerge();

    QString appKey;
    QString regPath;
    QString headKey;
    bool replaying = false;
    bool barsMerged = false;
    bool painted = false;
    QList<QPointer<QAction>> merged;
};
