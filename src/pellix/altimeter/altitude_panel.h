#pragma once

// TAltitudePanel: the thin form inside the "Altitude" dock panel: the altitude chart (the
// current altitude as a blue area, the average as a red line, on both vertical axes), the
// "Altitude Setup" button and the LED read-out of the average below it. TAltimeter draws on it.

#include "pellix/altimeter/altimeter.h"

#include <QWidget>

#include <functional>

class QAreaSeries;
class QCategoryAxis;
class QChartView;
class QFrame;
class QLCDNumber;
class QLineSeries;
class QToolButton;
class QValueAxis;

namespace Pellix {

class TAltitudePanel : public QWidget, public TAltitudePanelView
{
    Q_OBJECT
public:
    explicit TAltitudePanel(QWidget* Parent = nullptr);

    // The "Altitude Setup" button (the window opens the options dialog).
    std::function<void()> OnChartSetup;

    // The picture's background colour, for the chart and the LED panel.
    void SetBackground(const QColor& Colour);

    void ShowAltChart(const std::vector<TAltChartPoint>& Points) override;
    void SetAltAxisMaximum(double Maximum) override;
    void ShowLedText(const QString& Text) override;
    void SetLedColours(const TLedColours& Colours) override;
    void SetLedVisible(bool Visible) override;

    QString LedText() const { return ledText; }
    TLedColours LedColours() const;

    QChartView* chartAlt;
    QLineSeries* serAltCurrent;   // the upper line of the area
    QAreaSeries* serAltCurrentArea;
    QLineSeries* serAltAverage;
    QCategoryAxis* timeAxis;
    QValueAxis* leftAxis;
    QValueAxis* rightAxis;
    QToolButton* butChartSetup;
    QFrame* panDigAlt;
    QLCDNumber* stDigAlt;

private:
    QLCDNumber* ledSegments;   // every segment, in the inactive colour, behind the value
    QString ledText;
};

}  // namespace Pellix
