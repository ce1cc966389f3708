#pragma once

// The glue every application's pane form repeats, once: the form made from its args and put in the
// form-class table, the colour-scheme calls of the command clients, the master LED, the view
// members that only hand on to the form, and the App Setup popup with its toggle and queries. A form derives from TPaneForm<View> (or
// TAppSetupPaneForm<View, Popup> when its pane has an App Setup popup) and keeps only its own.

#include "core/registry_ctrl.h"
#include "shell/app_form_classes.h"
#include "shell/basic_app_form.h"
#include "shell/console_parts.h"
#include "shell/pane_form_kit.h"

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>

class QMenu;
class TALed;
class TBasicColours;

// The console's parts a pane runs on: the data module's, none without one.
TConsoleParts ConsolePaneParts();
// Parts, with the form's store where they name none.
TConsoleParts PartsWithFormStore(TConsoleParts Parts, const TAppFormArgs& Args);

// Form, made on the console's parts, in the form-class table for Class.
template <class Form>
void SetPaneFormClass(TAppClasses Class)
{
    SetAppFormClass(Class,
                    [](const TAppFormArgs& Args) -> TBasicAppForm* { return new Form(Args, ConsolePaneParts()); });
}

class TPaneFormBase : public TBasicAppForm
{
public:
    explicit TPaneFormBase(const TAppFormArgs& Args);

    // Over the colours the form attached; the base form's answers while it has none.
    void SetColour(int Scheme) override;
    void GetColours(QString& Names) override;
    int GetColour() override;

    // The LED lit while the pane may send to its head; none on a pane without one.
    TALed* MasterLed() const { return ledMaster; }

protected:
    // Colours take the scheme stored under the pane's key and answer the colour calls; Menu lists
    // their schemes, a pick going to Select.
    void AttachColours(TBasicColours& Colours, QMenu* Menu, const std::function<void(int Index)>& Select);

    TALed* ledMaster = nullptr;

private:
    TBasicColours* schemeColours = nullptr;
};

template <class View>
class TPaneForm : public TPaneFormBase, public View
{
public:
    using TPaneFormBase::TPaneFormBase;

    // --- the view's store, keys and messages ---------------------------------------------------
    TRegistryCtrl* PaneSettings() const override { return RegCtrl.data(); }
    QString PaneKey() const override { return RegPath(); }
    QString PaneHeadKey() const override { return HeadKey(); }
    bool PaneReplaying() const override { return Replaying(); }
    void PaneMessage(const QString& Text) override { DoAppMessage(Text); }

    // The keys, reports and master LED only some panes have: each stands in for its namesake where
    // View declares one (no override marker for that reason); a View without it never calls it.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    void PaneKeyPressed(uint8_t Key) { VuskKey(this, Key); }
    void PaneCursorReport(const TAppCmdCursor& Report) { SendCursorReport(Report); }
    void PaneAux(const TAppCmdAuxString& Aux) { SendAux(Aux); }
    void PaneNodePos(const TAppCmdNodePos& Pos) { SendNodePos(Pos); }
    void ShowMaster(bool CanSend, bool Paused) { PaneForm::ShowMaster(ledMaster, CanSend, Paused); }
#ifdef __clang__
#pragma clang diagnostic pop
#endif
};

template <class View, class AppSetup>
class TAppSetupPaneForm : public TPaneForm<View>
{
public:
    using TPaneForm<View>::TPaneForm;

    // The App Setup popup: released when open, else opened where it was last.
    void ToggleAppSetupForm() { PaneForm::ToggleAppSetup(this, appSetupParent, appSetupPosn, appSetupForm); }
    bool AppSetupFormVisible() const { return PaneForm::PopupShown(appSetupForm); }
    AppSetup* AppSetupForm() const { return appSetupForm.data(); }

protected:
    // The popup opens over Parent at *Posn, which keeps where it was moved to.
    void PlaceAppSetup(QWidget* Parent, QPoint* Posn)
    {
        appSetupParent = Parent;
        appSetupPosn = Posn;
    }
    // The same at the pane's stored place; the pane's App Setup item and its saved visibility
    // reach the popup through the pane's hooks.
    template <class Pane>
    void HookAppSetup(Pane& P, QWidget* Parent)
    {
        PlaceAppSetup(Parent, &P.AppSetupFormPosn);
        P.OnToggleAppSetup = [this] { ToggleAppSetupForm(); };
        P.AppSetupVisible = [this] { return AppSetupFormVisible(); };
    }
    // Before the pane goes: the popup writes back into the pane as it closes.
    void CloseAppSetupForm() { delete appSetupForm.data(); }

private:
    QWidget* appSetupParent = nullptr;
    QPoint* appSetupPosn = nullptr;
    QPointer<AppSetup> appSetupForm;
};
