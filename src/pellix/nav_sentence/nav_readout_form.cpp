/*
 * A tool window that shows one navigation value on a white panel whose size comes from a size
 * table. The right-button menu picks Small, Medium or Large. Each choice updates Size, resizes the
 * window and writes through SizeRef, and moves write through PosnRef, so the owner's settings
 * track the window for as long as those pointers are set.
 */
#include "pellix/nav_sentence/nav_readout_form.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QShowEvent>

namespace Pellix {

namespace {

constexpr int PanelMargin = 2;   // the client area is the panel plus 4

}  // namespace

TfrmNavReadout::TfrmNavReadout(QWidget* Owner, TNavReadout Which) : TfrmPopup(Owner, nullptr), which(Which)
{
    const QString caption = QString::fromLatin1(NavReadoutInfo(Which).Caption);
    setObjectName(QStringLiteral("frmNav") + caption);
    setWindowTitle(caption);
    setWindowFlag(Qt::Tool);
    SetCaptionShown(false);
    AllowRollUp = false;

    Panel = new QLabel(this);
    Panel->setObjectName(QStringLiteral("pan") + caption);
    // Without auto-fill the label does not paint the white Window colour set below.
    Panel->setAutoFillBackground(true);
    QPalette p = Panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    Panel->setPalette(p);
    Panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    pmuSetup = new QMenu(this);
    pmuSetup->setObjectName(QStringLiteral("pmuSetup"));
    QMenu* sizes = pmuSetup->addMenu(QStringLiteral("&Size"));
    auto* group = new QActionGroup(this);
    // At most one size is checked, but none may be, which is the case when Size lies outside 0 to
    // 2.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto entry = [&](const char* Text, int Value) {
        QAction* a = sizes->addAction(QLatin1String(Text));
        a->setCheckable(true);
        group->addAction(a);
        // Each action captures its own Value; SetDisplaySize then resizes the window and also
        // writes the value through SizeRef.
        connect(a, &QAction::triggered, this, [this, Value] {
            Size = Value;
            SetDisplaySize(Size);
        });
        return a;
    };
    pmuSizeSmall = entry("&Small", 0);
    pmuSizeMedium = entry("&Medium", 1);
    pmuSizeLarge = entry("&Large", 2);
    // The checks are set from Size each time the menu opens, so they always match the current
    // size.
    connect(pmuSetup, &QMenu::aboutToShow, this, &TfrmNavReadout::SetupPopup);

    // SizeRef is still null here, so this only sizes the window at the default Size of 1; FormShow
    // reapplies the stored size.
    SetDisplaySize(Size);
}

void TfrmNavReadout::FormShow()
{
    if (SizeRef)
        Size = *SizeRef;
    SetDisplaySize(Size);
}

void TfrmNavReadout::SetDisplaySize(int Value)
{
    const TNavDisplaySize d = NavDisplaySize(Value);
    QFont f = Panel->font();
    f.setPointSize(d.FontSize);
    Panel->setFont(f);
    Panel->setGeometry(PanelMargin, PanelMargin, d.PanelWidth, d.PanelHeight);
    if (SizeRef)
        *SizeRef = Value;
    const QMargins m = contentsMargins();
    // For size 1 the panel is 70 by 28, the client area 74 by 32, and the contents margins are
    // added to that.
    setFixedSize(d.ClientWidth() + m.left() + m.right(), d.ClientHeight() + m.top() + m.bottom());
}

void TfrmNavReadout::ShowNavData(const TNavDataRec& Data)
{
    if (const std::optional<QString> text = NavReadoutText(which, Data))
        ShowText(*text);
}

void TfrmNavReadout::ShowText(const QString& Text)
{
    QPalette p = Panel->palette();
    // The text colour is reset to the window's own colour each time, so new text never keeps an
    // older colour.
    p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    Panel->setPalette(p);
    Panel->setText(Text);
}

void TfrmNavReadout::SetupPopup()
{
    pmuSizeSmall->setChecked(Size == 0);
    pmuSizeMedium->setChecked(Size == 1);
    pmuSizeLarge->setChecked(Size == 2);
}

void TfrmNavReadout::showEvent(QShowEvent* e)
{
    // Only shows caused by show() reload the size; a spontaneous show, such as a restore by the
    // window system, keeps the current one.
    if (!e->spontaneous())
        FormShow();
    TfrmPopup::showEvent(e);
}

void TfrmNavReadout::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        // The right button only opens the menu and never reaches the base class.
        pmuSetup->popup(e->globalPosition().toPoint());
        return;
    }
    TfrmPopup::mousePressEvent(e);
}

void TfrmNavReadout::moveEvent(QMoveEvent* e)
{
    // The base class handles the move first, then the new position is stored wherever PosnRef
    // points.
    QWidget::moveEvent(e);
    if (PosnRef)
        *PosnRef = pos();
}

}  // namespace Pellix
