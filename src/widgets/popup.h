#pragma once

// TfrmPopup: base of every settings popup. A popup is made when the object whose settings it
// edits shows it, released when that owner hides it or the user closes it, writes its position
// into a point of its owner on every move, snaps to the edges of its parent within 20 pixels
// and rolls up to its caption on a double click.
//
// Owners hold each popup in a TPopupSlot (popup_holder.h).

#include "widgets/child_form.h"
#include "widgets/popup_holder.h"

#include <QDockWidget>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTimer>

class QMainWindow;
class TRegistryCtrl;

class TfrmPopup : public TfrmChildForm
{
    Q_OBJECT
public:
    // Data is the object whose settings the popup edits, for the descendants.
    TfrmPopup(QWidget* Owner, QObject* Data);

    bool Ready = false;
    bool AllowRollUp = true;
    bool RolledUp() const { return rolledUp; }
    void SetRolledUp(bool Value);
    bool Rolling() const { return rollTimer.isActive(); }
    QSize DesignedClientSize() const { return designed; }

    QPoint* PosnRef = nullptr;            // the owner's point, kept up to date
    QPointer<QDockWidget> DockPanel;      // the panel the popup lives in when docked

    // After the descendant's construction: notes the designed client size (to which unrolling
    // returns), then ResetSpinEdits.
    virtual void Loaded();
    // Frees the popup once the events queued for it are handled; a docked popup closes its panel,
    // which goes with it.
    void Release();
    // Direct child float spin edits are reset, so the first value given to each counts as a change.
    void ResetSpinEdits();

    static void PlaceAt(QWidget* Form, const QPoint& Posn);

    void setVisible(bool visible) override;

    template <class T>
    static T* OpenPopup(QObject* Data, QWidget* Owner, QPoint* Posn, QPointer<T>& Form, bool Show)
    {
        T* f = new T(Owner, Data);
        Form = f;
        f->Loaded();
        PlaceAt(f, Posn ? *Posn : QPoint());
        f->PosnRef = Posn;
        if (Show)
            f->show();
        return f;
    }

    // In a new dock panel (width 204) owned by Owner, docked into Site's right area: as its only
    // panel, or below the first panel already there.
    template <class T>
    static T* OpenDockedPopup(QObject* Data, QMainWindow* Owner, QPoint* Posn, QPointer<T>& Form, bool Show)
    {
        QDockWidget* panel = makeDockPanel(Owner);
        T* f = new T(panel, Data);
        Form = f;
        f->Loaded();
        dock(f, panel, Owner, Posn, Show);
        return f;
    }

    // The same for a popup already made (by a factory): it moves into the new panel.
    static void OpenDockedPopup(TfrmPopup* Form, QMainWindow* Owner, QPoint* Posn, bool Show);

protected:
    void CaptionDoubleClicked() override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    static QDockWidget* makeDockPanel(QMainWindow* Owner);
    static void dock(TfrmPopup* f, QDockWidget* panel, QMainWindow* Owner, QPoint* Posn, bool Show);
    void rollStep();
    void snapAndStore();

    QSize designed;
    bool rolledUp = false;
    bool moving = false;
    QTimer rollTimer;
};

template <class T>
void OpenPopupOf(QObject* Data, QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form)
{
    QPointer<T> f;
    TfrmPopup::OpenPopup<T>(Data, Owner, Posn, f, true);
    Form = f.data();
}
