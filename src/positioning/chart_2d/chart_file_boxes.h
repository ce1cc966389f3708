#pragma once

// The two chart-file helpers that work on widgets: the map scale box of the 2-D chart window and
// the choice of a chart INI file to import into a chart box.

#include "scene/chart_data/chart_records.h"

#include <QString>

class QComboBox;
class QWidget;

// The box lists the 2-D chart's scales; Index is selected when it lies in the list (else none).
void FillScaleList(QComboBox* Box, int Index);

// Empties the imported charts, asks for a chart INI file in InitialFolder over Owner (or over the
// main window without one) and, when one is chosen, imports it: the box lists its charts with
// the file's current chart selected. False when no file was chosen.
bool SelectChartIni(QWidget* Owner, const QString& InitialFolder, QComboBox* Box, TCharts& Charts);
