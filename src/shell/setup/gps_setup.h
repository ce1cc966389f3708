#pragma once

// TfrmGPSSetup: the modal "GPS Setup" dialog. It edits the GPS settings of a global values node
// in place, as each control changes; the node writes them to the registry once the dialog
// closes, whichever way it closed.

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class TConGlobals;

class TfrmGPSSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGPSSetup(TConGlobals& Globals, QWidget* Parent = nullptr);

    // What the conversion controls show for a choice of the check box and grid, with the
    // ellipsoid list at EllipsoidIndex (-1: none selected).
    struct TControlState
    {
        bool EllipsoidEnabled = false;
        bool VertDatumEnabled = false;
        bool UtmShown = true;        // the UTM group, else the national grid group
        bool GridChoiceEnabled = false;
        QString AreaText;
        bool operator==(const TControlState&) const = default;
    };
    static TControlState UpdateControls(bool LLtoEN, bool IsUTM, int EllipsoidIndex);

    QComboBox *cbLatLon, *cbCogSog, *cbHeading, *cbSetTime, *cbEllipsoid, *cbVertDatum;
    QCheckBox* ckbLLtoEN;
    QRadioButton *radUTM, *radOSGB;
    QGroupBox *gbUTM, *gbOSGB;
    QStackedWidget* conversions;
    QLabel* stEllipsoidAreas;

private:
    void applyControlState();

    TConGlobals& globals;
};

// Shows the dialog modally over the main window (the TGlobalsUi hook).
void ShowGPSSetup(TConGlobals& Globals);
