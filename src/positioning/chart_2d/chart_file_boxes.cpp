/*
 * Both helpers refill a combo box from a list of texts and then select an index only when it lies
 * within the box, leaving no selection otherwise. SelectChartIni clears the chart set first, asks
 * for a file through the shell prompts and imports it with ImportChartIni.
 */
#include "positioning/chart_2d/chart_file_boxes.h"

#include "positioning/files/chart_ini.h"
#include "positioning/files/map_scales.h"
#include "shell/main_window_host.h"
#include "widgets/shell_prompts.h"

#include <QComboBox>
#include <QDir>
#include <QStringList>

void FillScaleList(QComboBox* Box, int Index)
{
    if (!Box)
        return;
    Box->clear();
    Box->addItems(MapScales::ChartScaleTexts());
    // An index of -1 leaves the box with no selection.
    Box->setCurrentIndex(Index >= 0 && Index < Box->count() ? Index : -1);
}

bool SelectChartIni(QWidget* Owner, const QString& InitialFolder, QComboBox* Box, TCharts& Charts)
{
    // Cleared before the dialog, so cancelling leaves Charts empty.
    Charts.IniFile.clear();
    Charts.Count = 0;
    Charts.CurChart = 0;
    Charts.Charts.clear();
    // Without a folder the name stays relative.
    QString file = InitialFolder.isEmpty() ? QStringLiteral("Sonv3Ch.Ini")
                                           : QDir(InitialFolder).filePath(QStringLiteral("Sonv3Ch.Ini"));
    QWidget* parent = Owner ? Owner : MainWindowDialogParent();
    if (!Prompts().AskFileName(parent, TShellPrompts::fmOpen, QStringLiteral("Select Chart INI File To Load"),
                               QStringLiteral("Chart INI files (*.Ini)"), QStringLiteral("Ini"), file))
        return false;
    QStringList names;
    ImportChartIni(file, names, Charts);
    if (Box) {
        Box->clear();
        Box->addItems(names);
        // CurChart counts from 1: a CurChart of 1 selects the first entry, and 0 selects none.
        const int current = Charts.CurChart - 1;
        Box->setCurrentIndex(current >= 0 && current < Box->count() ? current : -1);
    }
    return true;
}
