#pragma once

// TPopupSlot: one settings popup as its owner (a head controller, a display's settings, a sonar
// tool) holds it: the popup's position, its menu-enable flag and the open form, kept under the
// owner's settings key as N + "FormPosn" (point, 0,0), N + "FormEnable" (True) and
// N + "FormVisible" (False). The popup class is registered by the unit that builds it, so an
// owner needs no widget header; until one is registered, showing the popup does nothing.

#include <QPoint>
#include <QPointer>
#include <QString>

#include <array>
#include <cstddef>
#include <functional>

class QObject;
class QWidget;
class TfrmPopup;
class TRegistryCtrl;

// How a registered popup class opens: made in Owner with Data, placed at *Posn and shown.
using TPopupClassOpener = std::function<void(QObject* Data, QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form)>;

// The opener of popup class T (defined in shell/popup.h, where TfrmPopup is known).
template <class T>
void OpenPopupOf(QObject* Data, QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form);

class TPopupSlot
{
public:
    // How this popup opens in Owner at *Posn; Form refers to it once made.
    using TOpener = std::function<void(QWidget* Owner, QPoint* Posn, QPointer<TfrmPopup>& Form)>;

    TPopupSlot() = default;
    explicit TPopupSlot(const QString& Name) { SetName(Name); }
    // An open popup edits its owner: it goes with the slot.
    ~TPopupSlot();
    TPopupSlot(const TPopupSlot&) = delete;
    TPopupSlot& operator=(const TPopupSlot&) = delete;

    // The three values N + "FormPosn", "FormEnable", "FormVisible".
    void SetName(const QString& Name);
    // Names of their own; without a position name the owner keeps the position.
    void SetNames(const QString& PosnName, const QString& VisibleName, const QString& EnableName);
    // Opens through Class (looked up at each opening, so it may be registered later), with Data.
    void Bind(const TPopupClassOpener& Class, QObject* Data);

    QPoint Posn;
    bool Enable = true;
    bool NeedsParent = true;   // False: opens without a parent, as a window of its own
    TOpener Open;

    bool Visible() const;   // made and shown
    TfrmPopup* Form() const;
    // True opens the popup (when none is open) in Parent at Posn; False releases an open one.
    void Show(bool Value, const QPointer<QWidget>& Parent);
    void Toggle(const QPointer<QWidget>& Parent) { Show(!Visible(), Parent); }
    // Where Show and Toggle without a parent open the popup: the owner's window, read at each
    // opening. The owner outlives the slot's use of it.
    void SetParent(const QPointer<QWidget>* Parent) { parent = Parent; }
    void Show(bool Value) { Show(Value, parent ? *parent : QPointer<QWidget>()); }
    void Toggle() { Show(!Visible()); }
    // A new position, taken by an open popup at once.
    void MoveTo(const QPoint& P);
    // Frees an open popup now, for an owner on its way out.
    void Free();

    // Every name below carries Prefix in front (a controller's own name, where it has one).
    void Load(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix = {});   // position, enable flag
    // Position, enable flag and whether the popup is open now.
    void Save(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix = {}) const;
    // Whether the popup was open at the last save.
    bool SavedVisible(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix = {}) const;
    // Opens the popup when it was open at the last save.
    void Restore(TRegistryCtrl& Reg, const QString& Key, const QPointer<QWidget>& Parent, const QString& Prefix = {});

private:
    QString posnName, visibleName, enableName;
    QPointer<TfrmPopup> form;
    const QPointer<QWidget>* parent = nullptr;
};

// A controller's fixed set of popups: named, bound and hosted in order, their settings kept together.
template <std::size_t N>
class TPopupSet : public std::array<TPopupSlot, N>
{
public:
    // Slot k takes Names[k] and opens through Classes[k] with Data, in *Parent.
    void Bind(const std::array<const char*, N>& Names, const std::array<TPopupClassOpener, N>& Classes, QObject* Data,
              const QPointer<QWidget>* Parent)
    {
        for (std::size_t k = 0; k < N; ++k) {
            TPopupSlot& p = (*this)[k];
            p.SetName(QString::fromLatin1(Names[k]));
            p.Bind(Classes[k], Data);
            p.SetParent(Parent);
        }
    }
    void Free()
    {
        for (TPopupSlot& p : *this)
            p.Free();
    }
    void Load(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix = {})
    {
        for (TPopupSlot& p : *this)
            p.Load(Reg, Key, Prefix);
    }
    void Save(TRegistryCtrl& Reg, const QString& Key, const QString& Prefix = {}) const
    {
        for (const TPopupSlot& p : *this)
            p.Save(Reg, Key, Prefix);
    }
    void Restore(TRegistryCtrl& Reg, const QString& Key, const QPointer<QWidget>& Parent, const QString& Prefix = {})
    {
        for (TPopupSlot& p : *this)
            p.Restore(Reg, Key, Parent, Prefix);
    }
};
