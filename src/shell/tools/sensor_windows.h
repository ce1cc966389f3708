#pragma once

// The GPS, compass and aux device windows: the value panel they share, and the registration of
// the three as utility windows of the main window.

#include "shell/sensor_texts.h"

#include <QLabel>

class TConGlobals;
struct TConsoleParts;

// A sunken value panel whose text greys when it is not refreshed.
class TSensorValuePanel : public QLabel
{
    Q_OBJECT
public:
    explicit TSensorValuePanel(const QString& Text, QWidget* Parent = nullptr);

    // Shows Text in the window-text colour and restarts the countdown.
    void ShowValue(const QString& Text);
    // One tick of the countdown; greys the text when it has run out.
    void Tick();
    void SetGrey(bool Grey);
    bool Grey() const { return grey; }
    QColor TextColour() const;

private:
    SensorTexts::TFreshness fresh;
    bool grey = false;
};

// The console's globals of Parts, or the current instance when it names none.
TConGlobals& SensorGlobalsOf(const TConsoleParts& Parts);

// Gives the main window the factories of the GPS, compass and aux device windows; each makes
// its window, loaded and hidden.
void RegisterSensorWindows();
