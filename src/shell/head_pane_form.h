#pragma once

// THeadPaneForm: the frame of a pane form over a head the operator drives, as the Sonar,
// Sidescan and Profiler panes are built: a tool bar that starts with "Setup" (the right-button
// menu at the mouse) and the master LED; the pane's menu with its colours, merged into the main
// window's bar; the picture's right-button menu, an item per popup the pane offers; the hand
// controller's panel over the picture; the range and aux read-outs; the hints and the one-second
// tick. The form makes its own controls and picture and says which controls the mouse may be over.

#include "core/timer_list.h"
#include "shell/console_parts.h"
#include "shell/pane_form.h"
#include "shell/vusk_key_panel.h"

#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QAction;
class QToolButton;
class THeadSpinPanel;
class TImgPanel;

template <class View, class PaneT, class AppSetup>
class THeadPaneForm : public TAppSetupPaneForm<View, AppSetup>
{
public:
    using TPopupItem = typename PaneT::TPopupItem;

    // Parts: what the head controller runs on.
    THeadPaneForm(const TAppFormArgs& Args, const TConsoleParts& Parts)
        : TAppSetupPaneForm<View, AppSetup>(Args), parts(Parts)
    {
    }

    // --- TBasicAppForm --------------------------------------------------------------------------
    void AfterFirstPaint() override
    {
        TBasicAppForm::AfterFirstPaint();
        pane->AfterFirstPaint();
    }
    // The console's handling first.
    void VuskKey(QObject* Sender, uint8_t Key) override
    {
        TBasicAppForm::VuskKey(Sender, Key);
        pane->VuskKey(Key);
    }
    void SaveSettings() override
    {
        TBasicAppForm::SaveSettings();
        pane->SaveSettings();
    }
    // Active: the head controls highlighted.
    void Activate() override
    {
        TBasicAppForm::Activate();
        HighlightHeadControls(true);
    }
    void Deactivate() override
    {
        TBasicAppForm::Deactivate();
        HighlightHeadControls(false);
    }

    PaneT& Pane() { return *pane; }
    QToolBar* ToolBar() const { return tbMain; }
    QMenu* PopupMenu() const { return pmuMain; }
    QAction* PopupItem(TPopupItem Item) const { return pmItems[Item]; }
    QWidget* VuskPanel() const { return panVusk; }
    QWidget* VuskKeyPanel(int Key) const { return vuskKeys[size_t(Key)]; }
    THeadSpinPanel* RangePanel() const { return spRange; }
    // None for a pane whose head sends no aux text.
    TImgPanel* AuxPanel() const { return ipAuxData; }
    QAction* AuxItem() const { return ciAuxData; }

    // The right-button menu as it would open now (visibility and Down states applied).
    virtual void UpdatePopupMenu() { PaneForm::UpdatePopupItems(pmItems, *pane); }

    // One second of the shared timer list; Over and InPanel stand for the mouse position.
    void TimerTick() { TimerTick(MouseOverHeadControls(), PaneForm::CursorOn(panVusk, QCursor::pos())); }
    void TimerTick(bool Over, bool InPanel) { pane->Tick(Over, InPanel); }

    // --- the head pane's view -------------------------------------------------------------------
    void ShowVuskPanel(bool Show) override { PaneForm::ShowVuskPanel(panVusk, picture, Show); }
    void SetRangeFormat(const QString& Format) override { PaneForm::SetRangeFormat(spRange, Format); }
    // Stands in for View's namesake where View has one (a pane with aux text).
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    void ShowAuxData(bool Show, const QString& Text) { PaneForm::ShowAuxData(ipAuxData, ciAuxData, Show, Text); }
#ifdef __clang__
#pragma clang diagnostic pop
#endif

protected:
    // Whether the mouse is over one of the head controls; they are lit while the pane is active.
    virtual bool MouseOverHeadControls() const = 0;
    virtual void HighlightHeadControls(bool On) = 0;

    // The tool bar, named Name: "Setup" (named SetupName), then the master LED; LedClick runs when
    // the LED is clicked.
    void AddToolBar(const QString& Caption, const char* Name, const char* SetupName, std::function<void()> LedClick)
    {
        tbMain = new QToolBar(Caption, this);
        tbMain->setObjectName(QLatin1String(Name));
        sbSetup = PaneForm::AddSetupButton(tbMain, SetupName, [this] { PopupAtCursor(); });
        this->ledMaster = PaneForm::AddMasterLed(tbMain, parts.Timers, std::move(LedClick));
    }
    // The aux read-out, next on the tool bar.
    void AddAuxPanel() { ipAuxData = PaneForm::AddAuxPanel(tbMain, ciAuxData); }
    // The bar that merges, with the pane's menu Caption and its colour items; the menu, for the
    // form's own items.
    QMenu* AddPaneMenu(const QString& Caption, TBasicColours& Colours)
    {
        bar = new QMenuBar(this);
        bar->hide();   // its actions merge into the main window's bar
        this->AppBar = bar;
        QMenu* menu = bar->addMenu(Caption);
        const PaneForm::TColourMenus colours = PaneForm::AddColourMenus(menu, Colours, selectScheme());
        mnuColours = colours.Colours;
        mnuColourSetup = colours.Setup;
        return menu;
    }
    // The right-button menu ("pmuMain"), refreshed as it opens; an item per popup the pane offers
    // unless the form adds its own.
    void AddPopupMenu(bool PaneItems = true)
    {
        pmuMain = new QMenu(this);
        pmuMain->setObjectName(QStringLiteral("pmuMain"));
        if (PaneItems)
            PaneForm::AddPopupItems(pmuMain, PaneT::PopupCaptions, pmItems,
                                    [this](int Item) { pane->ItemClick(TPopupItem(Item)); });
        QObject::connect(pmuMain, &QMenu::aboutToShow, this, [this] { UpdatePopupMenu(); });
    }
    // The hand controller's panel: ReadOuts, then the keys of Keys, each key to VuskKey.
    void AddVuskPanel(std::initializer_list<QWidget*> ReadOuts, const TVuskKeyDefs& Keys)
    {
        panVusk = NewVuskPanel(
            this, ReadOuts, Keys, [this](int Key) { this->VuskKey(this, uint8_t(Key)); }, vuskKeys);
    }
    // The pane made on this form: its popups and the App Setup popup open over Picture, over which
    // the hand controller's panel shows too; its colours follow the stored scheme and the menu's
    // picks.
    void SetPane(std::unique_ptr<PaneT> P, QWidget* Picture, TBasicColours& Colours)
    {
        pane = std::move(P);
        picture = Picture;
        pane->PopupParent = Picture;
        this->OnActivated = [this] { pane->Activated(); };
        this->AttachColours(Colours, mnuColours, selectScheme());
        this->HookAppSetup(*pane, Picture);
    }
    // The one-second tick, once the pane has started.
    void StartTicker()
    {
        timerClient = PaneForm::NewTicker(this, parts.Timers, [this] { TimerTick(); });
    }
    // On the way out, before the pane goes: no more ticks, and the App Setup popup closed (it
    // writes back into the pane).
    void StopTicksAndPopups()
    {
        if (timerClient)
            timerClient->SetEnabled(false);
        this->CloseAppSetupForm();
    }
    void PopupAtCursor() { pmuMain->popup(QCursor::pos()); }

    // Hints off: no tool tip anywhere in the pane.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (pane && PaneForm::HintSuppressed(this, watched, e, pane->ShowHints))
            return true;
        return TBasicAppForm::eventFilter(watched, e);
    }

    TConsoleParts parts;
    std::unique_ptr<PaneT> pane;
    TTimerClient* timerClient = nullptr;

    QMenuBar* bar = nullptr;
    QMenu* mnuColours = nullptr;
    QAction* mnuColourSetup = nullptr;
    QMenu* pmuMain = nullptr;
    std::array<QAction*, PaneT::PopupItemCount> pmItems{};

    QToolBar* tbMain = nullptr;
    QToolButton* sbSetup = nullptr;
    THeadSpinPanel* spRange = nullptr;
    TImgPanel* ipAuxData = nullptr;
    QAction* ciAuxData = nullptr;
    QWidget* panVusk = nullptr;
    std::array<QWidget*, VuskKeyCount> vuskKeys{};

private:
    std::function<void(int Index)> selectScheme()
    {
        return [this](int Index) { pane->SelectScheme(Index); };
    }

    QWidget* picture = nullptr;
};
