#pragma once

// The Overlay popup: the overlay picture (one circle, rectangle or triangle at a plane
// position, in metres) and the overlay file whose shapes the display reads at its next load.

#include "sonar/popup_sonar_plot.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TFloatSpinEdit;

class TfrmPopupSonarOverlay : public TfrmPopupSonarPlot
{
    Q_OBJECT
public:
    // The marker shapes the style list offers, in its order.
    static constexpr int StyleKinds[] = {2, 4, 6};
    static inline const QString FileFilter = QStringLiteral("Overlay files (*.v4ovl)");

    TfrmPopupSonarOverlay(QWidget* Owner, QObject* Data, TSonPlotSettings* Settings = nullptr);

    void FillControls();
    void SetFile(const QString& Name);   // an existing file only

    QComboBox* cbStyle;
    TFloatSpinEdit* seSizeX;
    TFloatSpinEdit* seSizeY;
    TFloatSpinEdit* seCentreX;
    TFloatSpinEdit* seCentreY;
    TFloatSpinEdit* seWidth;
    QCheckBox* chkOverlayOn;
    QCheckBox* chkDoFiducial;
    QLineEdit* foOverlayFile;
    QToolButton* btnBrowse;
    QCheckBox* chkOverlayFileOn;
};
