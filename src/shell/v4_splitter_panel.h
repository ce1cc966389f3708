#pragma once

// TV4SplitterPanel: the panes of an application in the main window. Up to four panes divided
// by movable bars, each pane either hosting one pane form (through a TFormDisplay) or holding a
// nested panel of the same kind. The whole tree is saved as the application's layout string and
// rebuilt from it; a string is checked whole before any pane changes. In designing mode a
// context menu splits, deletes and re-orients panes.

#include "shell/layout_string.h"
#include "shell/split_geometry.h"

#include <QColor>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <vector>

class QMenu;
class QRubberBand;
class TRegistryCtrl;
class TV4SplitterPanel;

enum TQXSplitterJump : uint8_t { sjUpLeft, sjDnRight };

// Hosts one pane form, filling itself with it.
class TFormDisplay : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDisplay(QWidget* parent);
    void SetForm(QWidget* Form);
    QWidget* Form() const { return form.data(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QPointer<QWidget> form;
};

class TQXSplitterPane : public QFrame
{
    Q_OBJECT
public:
    explicit TQXSplitterPane(TV4SplitterPanel* Owner);
    ~TQXSplitterPane() override;

    int Index = -1;
    TV4SplitterPanel* Panel() const { return panel.data(); }
    QString PaneKey;
    TV4SplitterPanel* SubPanel() const { return subPanel.data(); }
    TFormDisplay* Display() const { return display.data(); }

    void setVisible(bool visible) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class TV4SplitterPanel;
    QPointer<TV4SplitterPanel> panel;
    QPointer<TV4SplitterPanel> subPanel;
    QPointer<TFormDisplay> display;
};

struct TQXSplitterBarItem : TSplitBar
{
    QColor Color = QColor(240, 240, 240);
    bool Locked = false;
    bool ResizeButton = false;
    TQXSplitterJump ResizeDirection = sjUpLeft;
    QColor ResizeColor = QColor(240, 240, 240);
    int OldPosition = -1;   // the position before a resize-button collapse; -1 none
    QRect Rect;             // where it is drawn, in the panel's co-ordinates; empty when unused
    std::function<void()> OnChange;

    QRect ResizeButtonRect() const;
};

class TV4SplitterPanel : public QFrame
{
    Q_OBJECT
public:
    using TFormCreateEvent = std::function<void(TV4SplitterPanel* Sender, TFormDisplay* Form, const QString& AppKey)>;
    using TLoadingEvent = std::function<void(TV4SplitterPanel* Sender, const QString& App)>;
    using TPaneEvent = std::function<void(TV4SplitterPanel* Sender, TQXSplitterPane* Pane)>;
    using TPanelEvent = std::function<void(TV4SplitterPanel* Sender)>;
    using TBarEvent = std::function<void(TV4SplitterPanel* Sender, int BarIndex)>;
    using TRejectedEvent = std::function<void(TV4SplitterPanel* Sender, const QString& App, const QString& Reason)>;

    explicit TV4SplitterPanel(QWidget* parent = nullptr);
    ~TV4SplitterPanel() override;

    // --- properties ----------------------------------------------------------------------
    TQXSplitterOrientation Orientation() const { return orientation; }
    // A cross needs four panes; with fewer it is ignored.
    void SetOrientation(TQXSplitterOrientation Value);
    bool InstantUpdate = false;
    QColor BarColor = QColor(192, 192, 192);
    int BarWidth = 3;
    QPointer<TRegistryCtrl> RegCtrl;
    bool Designing() const { return designing; }
    void SetDesigning(bool Value);

    TFormCreateEvent OnFormCreate;
    TLoadingEvent OnLoading;
    TPaneEvent OnNewPane;
    TPaneEvent OnDeletePane;
    TPaneEvent OnNewPanel;      // Sender is the new nested panel
    TPaneEvent OnDeletePanel;
    TPaneEvent OnMenuDeletePane;
    TPanelEvent AfterMenuDeletePane;
    TBarEvent OnSplitChange;
    // A stored layout that was rejected; the application's shipped layout, when DefaultLayout
    // gives one that parses, is built instead.
    TRejectedEvent OnLayoutRejected;
    std::function<QString(const QString& App)> DefaultLayout;

    // --- operations ----------------------------------------------------------------------
    void LoadLayoutFromRegistry(const QString& App);
    // Writes the layout as "AppConfig" of the current application, unless the panel has no pane
    // or its layout came from a rejected one (the stored text then stays as it is).
    void SaveLayout();
    // Rebuilds the tree; false (and the panel left empty) when Text is rejected.
    bool LoadLayout(const QString& Text, QString* Error = nullptr);
    QString BuildLayout() const;
    bool LayoutRejected() const { return layoutRejected; }

    void BeginUpdate();
    void EndUpdate(bool Realign);
    void ClearPanes();
    TQXSplitterPane* AddPane();   // none (and a beep) when four panes exist
    int PaneCount() const { return int(panes.size()); }
    TQXSplitterPane* GetPane(int Index) const;
    int BarCount() const { return int(bars.size()); }
    TQXSplitterBarItem& Bar(int Index) { return bars[size_t(Index)]; }
    // Panes and bars placed again (after a resize, a change of visibility or of the bars); bar
    // positions follow their percentages, or stay where a drag has just put them.
    void Realign(bool FromPercent = true);
    // The pane that holds this panel, when nested.
    TQXSplitterPane* ParentPane() const;

    // Designing mode's actions on a pane (none: the empty panel).
    void SplitVertical(TQXSplitterPane* Pane);
    void SplitHorizontal(TQXSplitterPane* Pane);
    void DeletePane(TQXSplitterPane* Pane);
    QMenu* DesignMenu() const { return menu; }
    void ShowDesignMenu(TQXSplitterPane* Pane, const QPoint& GlobalPos);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    friend class TQXSplitterPane;
    void applyTree(const TLayoutNode& Node);
    TV4SplitterPanel* makeSubPanel(TQXSplitterPane* Pane);
    void createPaneForm(TQXSplitterPane* Pane);
    int joinPane(TQXSplitterPane* Pane);
    void leavePane(TQXSplitterPane* Pane);
    void paneVisibilityChanged();
    QList<int> barsAt(const QPoint& p) const;
    void updateCursor(const QPoint& p);
    int dragTarget(int bar, const QPoint& p) const;
    void buildMenu();
    QString currentApp() const;

    std::vector<TQXSplitterPane*> panes;
    std::vector<TQXSplitterBarItem> bars;
    TQXSplitterOrientation orientation = spVertRight;
    int updating = 0;
    bool destroying = false;
    bool designing = false;
    bool layoutRejected = false;

    // drag state
    QList<int> dragged;
    QPoint pressPoint;
    QPoint lastPoint;
    bool moved = false;
    QList<int> dragPositions;
    std::vector<QRubberBand*> trackLines;

    QMenu* menu = nullptr;
    QPointer<TQXSplitterPane> menuPane;
};
