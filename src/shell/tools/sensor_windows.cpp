/*
 * Gives the sensor windows a value label that greys when its value goes stale, a lookup of the
 * console globals, and the registration of three window factories. ShowValue restarts the
 * freshness countdown and restores the normal text colour, and each Tick advances it, greying once
 * it runs out. One factory template builds every window and calls Loaded on it.
 */
#include "shell/tools/sensor_windows.h"

#include "sensors/con_globals.h"
#include "shell/console_parts.h"
#include "shell/tools/aux_device_form.h"
#include "shell/tools/compass_form.h"
#include "shell/tools/gps_form.h"
#include "shell/utility_forms.h"

TSensorValuePanel::TSensorValuePanel(const QString& Text, QWidget* Parent) : QLabel(Text, Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(80);
    setAutoFillBackground(false);
}

void TSensorValuePanel::ShowValue(const QString& Text)
{
    setText(Text);
    fresh.Refresh();
    SetGrey(false);
}

void TSensorValuePanel::Tick()
{
    if (fresh.Tick())
        SetGrey(true);
}

void TSensorValuePanel::SetGrey(bool Grey)
{
    grey = Grey;
    if (!grey) {
        // Resetting to the default palette drops the grey without needing to store the old
        // colours.
        setPalette(QPalette());   // the window's own text colour again
        return;
    }
    // Copies the current palette so that only the text colour changes.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, SensorTexts::Grey);
    setPalette(p);
}

QColor TSensorValuePanel::TextColour() const
{
    return palette().color(QPalette::WindowText);
}

TConGlobals& SensorGlobalsOf(const TConsoleParts& Parts)
{
    // A console without its own globals uses the current instance.
    return Parts.Globals ? *Parts.Globals : TConGlobals::Current();
}

namespace {

// T must take (QWidget*, const TConsoleParts&) and have Loaded(), which runs before the window is
// handed back.
template <class T>
TfrmPopup* makeSensorWindow(const TConsoleParts& Parts, QWidget* Owner)
{
    auto* f = new T(Owner, Parts);
    f->Loaded();
    return f;
}

} // namespace

void RegisterSensorWindows()
{
    SetUtilityFormFactory(TUtilityForm::GPS, &makeSensorWindow<TfrmGPS>);
    SetUtilityFormFactory(TUtilityForm::Compass, &makeSensorWindow<TfrmCompass>);
    SetUtilityFormFactory(TUtilityForm::AuxDevice, &makeSensorWindow<TfrmAuxDevice>);
}
