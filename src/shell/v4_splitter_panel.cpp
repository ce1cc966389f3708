/*
 * Lays out up to MaxSplitterPanes panes divided by draggable bars, and nests panels of the same
 * class inside panes to form a tree. Panes join through joinPane and leave from their destructor
 * through leavePane, which keep pane indices and the bar count (one fewer than the panes) in step.
 * Realign passes the shown panes and the bars to ArrangePanes and applies the result; BeginUpdate
 * and EndUpdate defer it while several changes are made. The tree is loaded from and saved to the
 * registry as a layout string, and one design menu shared by the whole tree edits it.
 */
#include "shell/v4_splitter_panel.h"

#include "core/registry_ctrl.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

namespace {

Q_LOGGING_CATEGORY(lcSplitter, "velkor.shell.splitter", QtWarningMsg)

constexpr int ResizeButtonLength = 40;

bool horizontalArrangement(TQXSplitterOrientation o)
{
    return o == spHorzDown || o == spHorzUp;
}

bool verticalArrangement(TQXSplitterOrientation o)
{
    return o == spVertRight || o == spVertLeft;
}

} // namespace

// ---- TFormDisplay ------------------------------------------------------------------------------

TFormDisplay::TFormDisplay(QWidget* parent) : QWidget(parent) {}

// The form becomes this display's child and fills it; a null Form only clears the reference.
void TFormDisplay::SetForm(QWidget* Form)
{
    form = Form;
    if (!Form)
        return;
    Form->setParent(this);
    Form->setGeometry(rect());
    Form->show();
}

void TFormDisplay::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (form)
        form->setGeometry(rect());
}

// ---- TQXSplitterPane -----------------------------------------------------------------------------

TQXSplitterPane::TQXSplitterPane(TV4SplitterPanel* Owner) : QFrame(Owner), panel(Owner) {}

// Skipped once the panel has set destroying; the QPointer reads null if the panel is already gone.
TQXSplitterPane::~TQXSplitterPane()
{
    if (panel && !panel->destroying)
        panel->leavePane(this);
}

// isHidden before the call gives the old state, so the panel realigns only on a real change.
void TQXSplitterPane::setVisible(bool visible)
{
    const bool was = !isHidden();
    QFrame::setVisible(visible);
    if (panel && was != visible)
        panel->paneVisibilityChanged();
}

void TQXSplitterPane::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    if (subPanel)
        subPanel->setGeometry(rect());
    if (display)
        display->setGeometry(rect());
}

void TQXSplitterPane::contextMenuEvent(QContextMenuEvent* e)
{
    if (panel && panel->Designing()) {
        panel->ShowDesignMenu(this, e->globalPos());
        return;
    }
    QFrame::contextMenuEvent(e);
}

// ---- TQXSplitterBarItem --------------------------------------------------------------------------

QRect TQXSplitterBarItem::ResizeButtonRect() const
{
    // A 40-pixel strip centred along the bar, as thick as the bar. Example: a horizontal bar at x
    // 0 with width 200 has centre x 99, so the button covers x 79 to 118.
    if (!ResizeButton || Rect.isEmpty())
        return QRect();
    if (Horizontal)
        return QRect(Rect.center().x() - ResizeButtonLength / 2, Rect.top(), ResizeButtonLength, Rect.height());
    return QRect(Rect.left(), Rect.center().y() - ResizeButtonLength / 2, Rect.width(), ResizeButtonLength);
}

// ---- TV4SplitterPanel ----------------------------------------------------------------------------

TV4SplitterPanel::TV4SplitterPanel(QWidget* parent) : QFrame(parent)
{
    setMouseTracking(true);
}

TV4SplitterPanel::~TV4SplitterPanel()
{
    // destroying is set only after the panes are gone, so each pane's leavePane still runs during
    // ClearPanes; from then on Realign does nothing.
    ClearPanes();
    destroying = true;
    qDeleteAll(trackLines);
    trackLines.clear();
}

TQXSplitterPane* TV4SplitterPanel::ParentPane() const
{
    return qobject_cast<TQXSplitterPane*>(parentWidget());
}

void TV4SplitterPanel::SetOrientation(TQXSplitterOrientation Value)
{
    if (Value == spCross && PaneCount() < MaxSplitterPanes)
        return;
    orientation = Value;
    Realign();
}

void TV4SplitterPanel::SetDesigning(bool Value)
{
    designing = Value;
    if (designing && !menu && !ParentPane())
        buildMenu();
    update();
}

TQXSplitterPane* TV4SplitterPanel::GetPane(int Index) const
{
    return Index >= 0 && Index < PaneCount() ? panes[size_t(Index)] : nullptr;
}

void TV4SplitterPanel::BeginUpdate()
{
    ++updating;
}

void TV4SplitterPanel::EndUpdate(bool Realign)
{
    if (updating > 0)
        --updating;
    if (Realign && updating == 0)
        this->Realign();
}

void TV4SplitterPanel::ClearPanes()
{
    // Each delete runs leavePane, which erases the pane from panes; that is what ends the loop.
    while (!panes.empty())
        delete panes.back();
}

// Refused (-1) when full. bars grows to one fewer than the panes, so the third pane adds the
// second bar; inside an update bracket the Realign is deferred.
int TV4SplitterPanel::joinPane(TQXSplitterPane* Pane)
{
    if (PaneCount() >= MaxSplitterPanes)
        return -1;
    panes.push_back(Pane);
    Pane->Index = PaneCount() - 1;
    if (BarCount() < PaneCount() - 1)
        bars.emplace_back();
    Realign();
    if (OnNewPane)
        OnNewPane(this, Pane);
    return Pane->Index;
}

// The rest are renumbered from 0 and the last bar is dropped, so lower bar indices stay put; a
// cross falls back to spVertRight since fewer than four panes remain. Example: removing pane 1 of
// 3 makes the old pane 2 pane 1 and leaves one bar.
void TV4SplitterPanel::leavePane(TQXSplitterPane* Pane)
{
    const auto it = std::find(panes.begin(), panes.end(), Pane);
    if (it == panes.end())
        return;
    panes.erase(it);
    Pane->Index = -1;
    for (int i = 0; i < PaneCount(); ++i)
        panes[size_t(i)]->Index = i;
    if (orientation == spCross)
        orientation = spVertRight;
    if (BarCount() > std::max(PaneCount() - 1, 0))
        bars.pop_back();
    Realign();
    if (OnDeletePane)
        OnDeletePane(this, Pane);
}

// The bracket folds joinPane's Realign into the one at EndUpdate, after every bar, old ones too,
// has taken the panel's BarColor and BarWidth.
TQXSplitterPane* TV4SplitterPanel::AddPane()
{
    if (PaneCount() >= MaxSplitterPanes) {
        QApplication::beep();
        return nullptr;
    }
    BeginUpdate();
    auto* pane = new TQXSplitterPane(this);
    joinPane(pane);
    pane->show();
    for (TQXSplitterBarItem& b : bars) {
        b.Color = BarColor;
        b.Width = BarWidth;
    }
    EndUpdate(true);
    return pane;
}

void TV4SplitterPanel::paneVisibilityChanged()
{
    // The orientation stays: hiding panes changes only the arrangement in use.
    Realign();
}

// Hidden panes are left out, so the shown ones share the space and a hidden pane keeps its old
// geometry. The bars go through a fixed array of MaxSplitterPanes - 1, and what ArrangePanes
// leaves there is copied back.
void TV4SplitterPanel::Realign(bool FromPercent)
{
    if (updating > 0 || destroying)
        return;
    const QRect inner = contentsRect();
    std::vector<TQXSplitterPane*> shown;
    for (TQXSplitterPane* p : panes)
        if (!p->isHidden())
            shown.push_back(p);
    TSplitBar work[MaxSplitterPanes - 1];
    for (int i = 0; i < BarCount() && i < MaxSplitterPanes - 1; ++i)
        work[i] = bars[size_t(i)];
    const TSplitArrangement a = ArrangePanes(inner.size(), orientation, int(shown.size()), work, FromPercent);
    for (int i = 0; i < BarCount() && i < MaxSplitterPanes - 1; ++i) {
        TQXSplitterBarItem& b = bars[size_t(i)];
        const int before = b.Position;
        // Only the TSplitBar part is overwritten; colour, Rect and callbacks stay. Bars past
        // a.BarCount get an empty Rect, which keeps them out of painting and hit tests.
        static_cast<TSplitBar&>(b) = work[i];
        b.Rect = i < a.BarCount ? a.Bars[size_t(i)].translated(inner.topLeft()) : QRect();
        if (b.Position != before && b.OnChange)
            b.OnChange();
    }
    // Arrangement rects are relative to the contents rect; with a one-pixel frame each shifts by
    // (1, 1).
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(a.Panes[i].translated(inner.topLeft()));
    update();
}

void TV4SplitterPanel::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    Realign();
}

void TV4SplitterPanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    for (const TQXSplitterBarItem& b : bars) {
        if (b.Rect.isEmpty())
            continue;
        p.fillRect(b.Rect, b.Color);
        // single raised line
        p.setPen(b.Color.lighter(150));
        // The lighter pen draws the top or left edge and the darker one the opposite edge;
        // lighter(150) raises brightness by half, darker(150) divides it by 1.5.
        p.drawLine(b.Rect.topLeft(), b.Horizontal ? b.Rect.topRight() : b.Rect.bottomLeft());
        p.setPen(b.Color.darker(150));
        p.drawLine(b.Horizontal ? b.Rect.bottomLeft() : b.Rect.topRight(), b.Rect.bottomRight());
        if (const QRect r = b.ResizeButtonRect(); !r.isEmpty())
            p.fillRect(r, b.ResizeColor);
    }
    if (designing && panes.empty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No Panes (use Context Menu to add Panes)."));
    }
}

// ---- layout string -------------------------------------------------------------------------------

QString TV4SplitterPanel::currentApp() const
{
    return RegCtrl ? RegCtrl->ReadString(QStringLiteral("Apps"), QStringLiteral("CurrentApp"), QString()) : QString();
}

// An empty stored text leaves the panes as they are. On rejection layoutRejected stays set until
// the next attempt, so SaveLayout leaves the stored text alone, and the DefaultLayout text, if
// any, is built with its own result ignored.
void TV4SplitterPanel::LoadLayoutFromRegistry(const QString& App)
{
    if (!RegCtrl)
        return;
    const QString text = RegCtrl->ReadString(QStringLiteral("Apps\\") + App, QStringLiteral("AppConfig"), QString());
    if (text.isEmpty())
        return;
    layoutRejected = false;
    if (OnLoading)
        OnLoading(this, App);
    QString error;
    if (LoadLayout(text, &error))
        return;
    layoutRejected = true;
    qCWarning(lcSplitter) << "layout of" << App << "rejected:" << error;
    if (OnLayoutRejected)
        OnLayoutRejected(this, App, error);
    const QString fallback = DefaultLayout ? DefaultLayout(App) : QString();
    if (!fallback.isEmpty())
        LoadLayout(fallback);
}

// The key is the registry's current application at save time.
void TV4SplitterPanel::SaveLayout()
{
    if (!RegCtrl || panes.empty() || layoutRejected)
        return;
    const QString app = currentApp();
    if (app.isEmpty())
        return;
    RegCtrl->WriteString(QStringLiteral("Apps\\") + app, QStringLiteral("AppConfig"), BuildLayout());
}

// Panes go before parsing, so a rejected text leaves the panel empty; any tree the parse yields is
// built, and the result comes from Rejected alone.
bool TV4SplitterPanel::LoadLayout(const QString& Text, QString* Error)
{
    BeginUpdate();
    ClearPanes();
    const TLayoutParse parsed = ParseLayout(Text);
    if (parsed.Tree)
        applyTree(*parsed.Tree);
    EndUpdate(true);
    if (Error)
        *Error = parsed.Error;
    return !parsed.Rejected();
}

// Panes are added first so SetOrientation sees their count and accepts a cross of four. Each child
// then gets either a nested panel built in its own update bracket or, as a leaf, a pane form.
// Example: two panes whose second has a two-pane Sub give one bar here and a nested two-pane panel
// in pane 1.
void TV4SplitterPanel::applyTree(const TLayoutNode& Node)
{
    const int n = int(Node.Panes.size());
    for (int i = 0; i < n; ++i)
        AddPane();
    SetOrientation(TQXSplitterOrientation(Node.Orientation));
    for (int i = 0; i < n - 1 && i < BarCount(); ++i) {
        TQXSplitterBarItem& b = bars[size_t(i)];
        b.PosPercent = Node.Percents[size_t(i)];
        b.Color = BarColor;
        b.Width = BarWidth;
    }
    for (int i = 0; i < n; ++i)
        panes[size_t(i)]->PaneKey = Node.Panes[size_t(i)].PaneKey;
    for (int i = 0; i < n && i < PaneCount(); ++i) {
        TQXSplitterPane* pane = panes[size_t(i)];
        if (const TLayoutNode* sub = Node.Panes[size_t(i)].Sub.get()) {
            TV4SplitterPanel* inner = makeSubPanel(pane);
            inner->BeginUpdate();
            inner->applyTree(*sub);
            inner->EndUpdate(true);
        } else {
            createPaneForm(pane);
        }
    }
}

namespace {

// The inverse of applyTree: orientation, one percent per bar, each pane's key and any nested
// panel's tree; Bar has only a non-const form, hence the const_cast.
std::unique_ptr<TLayoutNode> treeOf(const TV4SplitterPanel& panel)
{
    auto node = std::make_unique<TLayoutNode>();
    node->Orientation = panel.Orientation();
    for (int i = 0; i < panel.PaneCount() - 1; ++i)
        node->Percents.push_back(const_cast<TV4SplitterPanel&>(panel).Bar(i).PosPercent);
    for (int i = 0; i < panel.PaneCount(); ++i) {
        const TQXSplitterPane* p = panel.GetPane(i);
        TLayoutPane lp;
        lp.PaneKey = p->PaneKey;
        if (p->SubPanel())
            lp.Sub = treeOf(*p->SubPanel());
        node->Panes.push_back(std::move(lp));
    }
    return node;
}

} // namespace

QString TV4SplitterPanel::BuildLayout() const
{
    return ::BuildLayout(*treeOf(*this), ParentPane() == nullptr);
}

// The nested panel shares this menu and copies designing, the bar style and the callbacks listed
// here; OnNewPanel gets the new panel as sender.
TV4SplitterPanel* TV4SplitterPanel::makeSubPanel(TQXSplitterPane* Pane)
{
    auto* sub = new TV4SplitterPanel(Pane);
    Pane->subPanel = sub;
    sub->BarColor = BarColor;
    sub->BarWidth = BarWidth;
    sub->menu = menu;
    sub->OnNewPane = OnNewPane;
    sub->OnDeletePane = OnDeletePane;
    sub->OnNewPanel = OnNewPanel;
    sub->OnDeletePanel = OnDeletePanel;
    sub->OnFormCreate = OnFormCreate;
    sub->designing = designing;
    sub->setGeometry(Pane->rect());
    sub->show();
    if (OnNewPanel)
        OnNewPanel(sub, Pane);
    return sub;
}

// The display is sized and shown before the callback, so the callback gets one already covering
// the pane.
void TV4SplitterPanel::createPaneForm(TQXSplitterPane* Pane)
{
    if (!OnFormCreate || Pane->PaneKey.isEmpty())
        return;
    auto* display = new TFormDisplay(Pane);
    Pane->display = display;
    display->setGeometry(Pane->rect());
    display->show();
    OnFormCreate(this, display, Pane->PaneKey);
}

// ---- dragging ------------------------------------------------------------------------------------

QList<int> TV4SplitterPanel::barsAt(const QPoint& p) const
{
    // Locked and unused bars never count; several are hit where their rects overlap.
    QList<int> hit;
    for (int i = 0; i < BarCount(); ++i) {
        const TQXSplitterBarItem& b = bars[size_t(i)];
        if (!b.Locked && !b.Rect.isEmpty() && b.Rect.contains(p))
            hit << i;
    }
    return hit;
}

void TV4SplitterPanel::updateCursor(const QPoint& p)
{
    const QList<int> hit = barsAt(p);
    if (hit.isEmpty()) {
        unsetCursor();
    } else if (hit.size() > 1) {
        setCursor(Qt::SizeAllCursor);
    } else {
        setCursor(bars[size_t(hit[0])].Horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
    }
}

// Start position plus the mouse offset along the bar's axis, clamped to its range; the min keeps
// the lower bound from passing the upper. Example: start 100, 30 pixels lower on a horizontal bar,
// Highest 120: 130 clamps to 120.
int TV4SplitterPanel::dragTarget(int bar, const QPoint& p) const
{
    const TQXSplitterBarItem& b = bars[size_t(bar)];
    const QPoint d = p - pressPoint;
    const int want = dragPositions[dragged.indexOf(bar)] + (b.Horizontal ? d.y() : d.x());
    return std::clamp(want, std::min(b.Lowest(), b.Highest()), b.Highest());
}

// dragPositions and trackLines are filled in dragged's order, so entry k of each belongs to
// dragged[k]; without InstantUpdate only rubber-band lines move during the drag.
void TV4SplitterPanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || designing) {
        QFrame::mousePressEvent(e);
        return;
    }
    dragged = barsAt(e->position().toPoint());
    if (dragged.isEmpty()) {
        QFrame::mousePressEvent(e);
        return;
    }
    pressPoint = lastPoint = e->position().toPoint();
    moved = false;
    dragPositions.clear();
    for (int i : dragged)
        dragPositions << bars[size_t(i)].Position;
    if (!InstantUpdate) {
        for (int i : dragged) {
            auto* line = new QRubberBand(QRubberBand::Line, this);
            line->setGeometry(bars[size_t(i)].Rect);
            line->show();
            trackLines.push_back(line);
        }
    }
}

// Without a drag, moves only update the cursor. Bar positions are relative to the contents rect,
// hence the origin added to the rubber-band lines.
void TV4SplitterPanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (dragged.isEmpty()) {
        updateCursor(p);
        QFrame::mouseMoveEvent(e);
        return;
    }
    if (p == lastPoint)
        return;
    lastPoint = p;
    moved = moved || (p - pressPoint).manhattanLength() > 0;
    const QPoint origin = contentsRect().topLeft();
    for (qsizetype k = 0; k < dragged.size(); ++k) {
        const int i = dragged[k];
        TQXSplitterBarItem& b = bars[size_t(i)];
        const int pos = dragTarget(i, p);
        if (InstantUpdate) {
            b.SetPosition(pos);
        } else if (size_t(k) < trackLines.size()) {
            QRect r = b.Rect;
            if (b.Horizontal)
                r.moveTop(origin.y() + pos);
            else
                r.moveLeft(origin.x() + pos);
            trackLines[size_t(k)]->setGeometry(r);
        }
    }
    if (InstantUpdate)
        Realign(false);
}

void TV4SplitterPanel::mouseReleaseEvent(QMouseEvent* e)
{
    if (dragged.isEmpty() || e->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(e);
        return;
    }
    const QPoint p = e->position().toPoint();
    const QList<int> done = dragged;
    // An unmoved click on a lone bar's resize button toggles a collapse. Example: Position 150
    // with sjUpLeft: OldPosition becomes 150 and the bar goes to 0; the next click restores 150
    // and sets OldPosition to -1.
    if (!moved && done.size() == 1 && bars[size_t(done[0])].ResizeButtonRect().contains(p)) {
        // The resize button: collapse to an end, or back to where it was.
        TQXSplitterBarItem& b = bars[size_t(done[0])];
        if (b.OldPosition >= 0) {
            b.SetPosition(b.OldPosition);
            b.OldPosition = -1;
        } else {
            b.OldPosition = b.Position;
            b.SetPosition(b.ResizeDirection == sjUpLeft ? 0 : b.Size);
        }
    } else if (moved) {
        // An unmoved click elsewhere changes no position, yet still realigns and fires the
        // callbacks for each grabbed bar.
        for (int i : done)
            bars[size_t(i)].SetPosition(dragTarget(i, p));
    }
    dragged.clear();
    qDeleteAll(trackLines);
    trackLines.clear();
    Realign(false);
    for (int i : done) {
        if (bars[size_t(i)].OnChange)
            bars[size_t(i)].OnChange();
        if (OnSplitChange)
            OnSplitChange(this, i);
    }
}

// ---- designing -----------------------------------------------------------------------------------

void TV4SplitterPanel::buildMenu()
{
    // Actions find their target when triggered: the pane that ShowDesignMenu stored in this
    // panel's menuPane and that pane's own panel, or this panel when no pane was clicked.
    menu = new QMenu(this);
    const auto target = [this]() -> std::pair<TV4SplitterPanel*, TQXSplitterPane*> {
        TQXSplitterPane* pane = menuPane.data();
        return {pane && pane->Panel() ? pane->Panel() : this, pane};
    };
    menu->addAction(QStringLiteral("Split Vertical"), this, [=] { auto [panel, pane] = target(); panel->SplitVertical(pane); });
    menu->addAction(QStringLiteral("Split Horizontal"), this, [=] { auto [panel, pane] = target(); panel->SplitHorizontal(pane); });
    menu->addAction(QStringLiteral("Delete"), this, [=, this] {
        auto [panel, pane] = target();
        if (!pane)
            return;
        if (OnMenuDeletePane)
            OnMenuDeletePane(panel, pane);
        panel->DeletePane(pane);
        if (AfterMenuDeletePane)
            AfterMenuDeletePane(this);
    });
    menu->addSeparator();
    auto* group = new QActionGroup(menu);
    const char* const names[] = {"Horizontal Down", "Horizontal Up", "Vertical Right", "Vertical Left", "Cross"};
    for (int v = 0; v <= spCross; ++v) {
        QAction* a = menu->addAction(QString::fromLatin1(names[v]));
        a->setCheckable(true);
        a->setData(v);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [=] { target().first->SetOrientation(TQXSplitterOrientation(v)); });
    }
}

// The pane is stored on the top-level panel, found by climbing parent panes, because the actions
// read its menuPane. Delete needs a pane plus another pane or a holder pane; Cross needs four
// panes. A null GlobalPos updates the items without a popup.
void TV4SplitterPanel::ShowDesignMenu(TQXSplitterPane* Pane, const QPoint& GlobalPos)
{
    if (!menu)
        return;
    // Every nested panel shares the outermost panel's menu; it acts on the pane under it.
    TV4SplitterPanel* owner = this;
    while (owner->ParentPane() && owner->ParentPane()->Panel())
        owner = owner->ParentPane()->Panel();
    owner->menuPane = Pane;
    TV4SplitterPanel* panel = Pane && Pane->Panel() ? Pane->Panel() : this;
    const QList<QAction*> actions = menu->actions();
    for (QAction* a : actions) {
        if (a->text() == QLatin1String("Delete"))
            a->setEnabled(Pane && (panel->PaneCount() > 1 || panel->ParentPane()));
        if (a->isCheckable()) {
            a->setChecked(a->data().toInt() == panel->Orientation());
            if (a->data().toInt() == spCross)
                a->setEnabled(panel->PaneCount() == MaxSplitterPanes);
        }
    }
    if (!GlobalPos.isNull())
        menu->popup(GlobalPos);
}

void TV4SplitterPanel::contextMenuEvent(QContextMenuEvent* e)
{
    if (designing) {
        ShowDesignMenu(nullptr, e->globalPos());
        return;
    }
    QFrame::contextMenuEvent(e);
}

// The new pane joins this panel with 0 or 1 panes (left or right by the clicked pane), with two in
// a Horz arrangement (turned to HorzUp or HorzDown), or with three when pane 0 of HorzDown or pane
// 2 of HorzUp is split. Otherwise the pane gets a nested panel whose first pane is split there,
// giving two panes in spVertLeft; with no pane, nothing happens.
void TV4SplitterPanel::SplitVertical(TQXSplitterPane* Pane)
{
    const int n = PaneCount();
    const int at = Pane ? Pane->Index : 0;
    const bool inPlace = n < 2 || (n == 2 && horizontalArrangement(orientation)) ||
                         (n == 3 && ((orientation == spHorzDown && at == 0) || (orientation == spHorzUp && at == 2)));
    if (inPlace) {
        if (n < 2)
            SetOrientation(at == 0 ? spVertLeft : spVertRight);
        else if (n == 2)
            SetOrientation(at == 0 ? spHorzUp : spHorzDown);
        AddPane();
    } else if (Pane) {
        TV4SplitterPanel* sub = makeSubPanel(Pane);
        sub->SplitVertical(sub->AddPane());
    }
}

// SplitVertical with Horz and Vert swapped; three panes take a fourth when pane 0 of VertRight or
// pane 1 of VertLeft is split.
void TV4SplitterPanel::SplitHorizontal(TQXSplitterPane* Pane)
{
    const int n = PaneCount();
    const int at = Pane ? Pane->Index : 0;
    const bool inPlace = n < 2 || (n == 2 && verticalArrangement(orientation)) ||
                         (n == 3 && ((orientation == spVertRight && at == 0) || (orientation == spVertLeft && at == 1)));
    if (inPlace) {
        if (n < 2)
            SetOrientation(at == 0 ? spHorzUp : spHorzDown);
        else if (n == 2)
            SetOrientation(at == 0 ? spVertLeft : spVertRight);
        AddPane();
    } else if (Pane) {
        TV4SplitterPanel* sub = makeSubPanel(Pane);
        sub->SplitHorizontal(sub->AddPane());
    }
}

// Only this panel's panes are deleted. A nested panel of two or fewer panes goes whole: cleared,
// unlinked from its holder pane, hidden and freed through deleteLater.
void TV4SplitterPanel::DeletePane(TQXSplitterPane* Pane)
{
    if (!Pane || Pane->Panel() != this)
        return;
    TQXSplitterPane* holder = ParentPane();
    if (PaneCount() <= 2 && holder) {
        ClearPanes();
        if (OnDeletePanel)
            OnDeletePanel(this, holder);
        holder->subPanel = nullptr;
        hide();
        deleteLater();
        return;
    }
    delete Pane;
}
