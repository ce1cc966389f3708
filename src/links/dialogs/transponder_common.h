#pragma once

// What the two V4 transponder dialogs share: each receiver page's timing edits, the options
// column and the arrangement of the dialog. The templates take a dialog or page with the
// edits named as in both dialogs.

#include "links/dialogs/cfg_widgets.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTabWidget>

#include <cstdint>
#include <initializer_list>

class QLabel;
class QLayout;

namespace TransponderCommon {

// A receiver page of Pages, named "ts" + Sfx, with its band's edits seRxFStart and seRxFEnd (their
// names ending in Sfx); the page's own edits follow.
template <class Page>
QWidget* NewRxPage(QTabWidget* Pages, Page& P, const QString& Sfx)
{
    auto* page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("ts") + Sfx);
    P.seRxFStart = CfgWidgets::Spin(page, "seRxFStart" + Sfx, 1000, 300000);
    P.seRxFEnd = CfgWidgets::Spin(page, "seRxFEnd" + Sfx, 1000, 300000);
    return page;
}

// The page's form, its band's rows first.
template <class Page>
QFormLayout* AddRxBandRows(QWidget* PageWidget, const Page& P)
{
    auto* l = new QFormLayout(PageWidget);
    l->addRow(QStringLiteral("Rx Start (Hz)"), P.seRxFStart);
    l->addRow(QStringLiteral("Rx End (Hz)"), P.seRxFEnd);
    return l;
}

// The transmitter's band: seTxFStart, seTxFEnd and seTxPulseLen in Tx, and Tx's form with their
// rows first; the dialog's own transmit edits follow.
template <class Dialog>
QFormLayout* NewTxBand(Dialog& D, QWidget* Tx)
{
    D.seTxFStart = CfgWidgets::Spin(Tx, QStringLiteral("seTxFStart"), 10000, 300000);
    D.seTxFEnd = CfgWidgets::Spin(Tx, QStringLiteral("seTxFEnd"), 10000, 300000);
    D.seTxPulseLen = CfgWidgets::Spin(Tx, QStringLiteral("seTxPulseLen"), 10, 250000);
    auto* l = new QFormLayout(Tx);
    l->addRow(QStringLiteral("Start (Hz)"), D.seTxFStart);
    l->addRow(QStringLiteral("End (Hz)"), D.seTxFEnd);
    l->addRow(QStringLiteral("Pulse Len (us)"), D.seTxPulseLen);
    return l;
}

template <class Dialog, class Cfg>
void ShowTxBand(const Dialog& D, const Cfg& C)
{
    CfgWidgets::SetClamped(D.seTxFStart, C.TxFStart);
    CfgWidgets::SetClamped(D.seTxFEnd, C.TxFEnd);
    CfgWidgets::SetClamped(D.seTxPulseLen, C.TxPulseLen);
}

template <class Dialog, class Cfg>
void TakeTxBand(const Dialog& D, Cfg& C)
{
    C.TxFStart = uint32_t(D.seTxFStart->value());
    C.TxFEnd = uint32_t(D.seTxFEnd->value());
    C.TxPulseLen = uint32_t(D.seTxPulseLen->value());
}

// seTurnAroundTime, seLockoutTime and seResponderTMOTime of a page, their names ending in Sfx.
template <class Page>
void NewTimingEdits(Page& P, QWidget* Parent, const QString& Sfx)
{
    P.seTurnAroundTime = CfgWidgets::Spin(Parent, "seTurnAroundTime" + Sfx, 10, 10000000);
    P.seLockoutTime = CfgWidgets::Spin(Parent, "seLockoutTime" + Sfx, 10, 10000000);
    P.seResponderTMOTime = CfgWidgets::Spin(Parent, "seResponderTMOTime" + Sfx, 0, 25000000);
}

template <class Page>
void AddTimingRows(QFormLayout* Form, const Page& P)
{
    Form->addRow(QStringLiteral("Turn Around (us)"), P.seTurnAroundTime);
    Form->addRow(QStringLiteral("Lockout (us)"), P.seLockoutTime);
    Form->addRow(QStringLiteral("Responder TMO (us)"), P.seResponderTMOTime);
}

template <class Page, class Timing>
void ShowTiming(const Page& P, const Timing& T)
{
    CfgWidgets::SetClamped(P.seTurnAroundTime, T.TurnAroundTime);
    CfgWidgets::SetClamped(P.seLockoutTime, T.LockoutTime);
    CfgWidgets::SetClamped(P.seResponderTMOTime, T.ResponderTMOTime);
}

template <class Timing, class Page>
Timing TakeTiming(const Page& P)
{
    return {uint32_t(P.seTurnAroundTime->value()), uint32_t(P.seLockoutTime->value()),
            uint32_t(P.seResponderTMOTime->value())};
}

// The options column: the Leading checks (already made in Opts), the seven flags, one a row,
// and the startup delay.
template <class Dialog>
void NewOptions(Dialog& D, QWidget* Opts, std::initializer_list<QCheckBox*> Leading)
{
    D.chkInhibitMk1 = CfgWidgets::Check(Opts, "chkInhibitMk1", "Inhibit Mk1");
    D.chkMk1OverWrite = CfgWidgets::Check(Opts, "chkMk1OverWrite", "Mk1 OverWrite");
    D.chkSendStatusOnPing = CfgWidgets::Check(Opts, "chkSendStatusOnPing", "Send Status On Ping");
    D.chkInhibitRx = CfgWidgets::Check(Opts, "chkInhibitRx", "Inhibit Rx");
    D.chkHalfDuplex = CfgWidgets::Check(Opts, "chkHalfDuplex", "Half Duplex");
    D.chkDebugTestMode = CfgWidgets::Check(Opts, "chkDebugTestMode", "TestMode");
    D.chkDebugShowInfo = CfgWidgets::Check(Opts, "chkDebugShowInfo", "ShowInfo");
    D.seStartupDelay = CfgWidgets::Spin(Opts, QStringLiteral("seStartupDelay"), 0, 1000);
    auto* ol = new QFormLayout(Opts);
    for (QCheckBox* c : Leading)
        ol->addRow(c);
    for (QCheckBox* c : {D.chkInhibitMk1, D.chkMk1OverWrite, D.chkSendStatusOnPing, D.chkInhibitRx, D.chkHalfDuplex,
                         D.chkDebugTestMode, D.chkDebugShowInfo})
        ol->addRow(c);
    ol->addRow(QStringLiteral("Startup Delay (s)"), D.seStartupDelay);
}

template <class Dialog, class Cfg>
void ShowOptions(const Dialog& D, const Cfg& C)
{
    D.chkInhibitMk1->setChecked(C.InhibitMk1);
    D.chkMk1OverWrite->setChecked(C.Mk1OverWrite);
    D.chkSendStatusOnPing->setChecked(C.SendStatusOnPing);
    D.chkInhibitRx->setChecked(C.InhibitRx);
    D.chkHalfDuplex->setChecked(C.HalfDuplex);
    D.chkDebugTestMode->setChecked(C.DebugTestMode);
    D.chkDebugShowInfo->setChecked(C.DebugShowInfo);
    CfgWidgets::SetClamped(D.seStartupDelay, C.StartupDelay);
}

template <class Dialog, class Cfg>
void TakeOptions(const Dialog& D, Cfg& C)
{
    C.InhibitMk1 = D.chkInhibitMk1->isChecked();
    C.Mk1OverWrite = D.chkMk1OverWrite->isChecked();
    C.SendStatusOnPing = D.chkSendStatusOnPing->isChecked();
    C.InhibitRx = D.chkInhibitRx->isChecked();
    C.HalfDuplex = D.chkHalfDuplex->isChecked();
    C.DebugTestMode = D.chkDebugTestMode->isChecked();
    C.DebugShowInfo = D.chkDebugShowInfo->isChecked();
    C.StartupDelay = uint16_t(D.seStartupDelay->value());
}

// The board row above three columns (the receiver pages over their display; the transmitter
// over Extra; the options) and the file row below.
void Arrange(QWidget* Area, const QString& BoardCaption, QLabel* Board, QWidget* Pages, QWidget* Display,
             QWidget* Tx, QWidget* Extra, QWidget* Opts, QLayout* Files);

} // namespace TransponderCommon
