// The printer's two popups offscreen: the "Enabled" box follows the printer (also when the output
// fails to start or stops), the kind switches without a restart, the Alden popup edits the
// settings at once and on closing, and nothing opens without a plot.

#include "instruments/sidescan/sidescan_printer_popups.h"
#include "recorder_fixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace SidescanPrinterPopupsTest {

using RecorderFixture::Rig;
using RecorderFixture::TestLibrary;

// The printer is given a shown parent for its popups and a plot pointer that is not null.
struct PopupRig : Rig
{
    QWidget view;
    char plotToken = 0;   // stands for the plot: the popups only ask whether there is one

    PopupRig()
    {
        RegisterSidescanPrinterPopups();
        view.resize(400, 300);
        view.show();
        printer->Plot = reinterpret_cast<TSidePlot*>(&plotToken);
        // The printer's popups open inside this widget.
        printer->PopupParent = &view;
    }
    // The slot's form, cast; null when none is open.
    TfrmPopupSidescanPrinter* printerForm()
    {
        return qobject_cast<TfrmPopupSidescanPrinter*>(printer->PopupSlot(TSidescanPrinter::ppPrinter).Form());
    }
    TfrmPopupSidescanAlden* aldenForm()
    {
        return qobject_cast<TfrmPopupSidescanAlden*>(printer->PopupSlot(TSidescanPrinter::ppAldenSetup).Form());
    }
};

// Scans the top-level widgets for a QMessageBox, to show that failures are reported in the popup's
// label and not in a dialog.
bool anyMessageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w))
            return true;
    return false;
}

TEST(SidescanRecorder, PrinterPopupFollowsThePrinter)
{
    PopupRig r;
    // The test library is set as the recorder service and the settings are loaded before the popup
    // opens.
    r.service(TestLibrary);
    r.load();
    r.printer->TogglePrinterForm();
    ASSERT_TRUE(r.printer->PrinterFormVisible());
    auto* f = r.printerForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sidescan Printer"));
    // The popup starts disabled, with EPC chosen and the Alden setup button off until Alden is
    // chosen.
    EXPECT_FALSE(f->chkEnabled->isChecked());
    EXPECT_TRUE(f->rbEPC->isChecked());
    EXPECT_FALSE(f->butAldenSetup->isEnabled());

    // Clicking the box starts the printer, and the box stays ticked.
    f->chkEnabled->click();
    EXPECT_TRUE(r.printer->Enabled());
    EXPECT_TRUE(f->chkEnabled->isChecked());

    // Another kind while running: taken, no second start.
    f->rbAlden->click();
    EXPECT_TRUE(r.printer->AldenOn());
    EXPECT_TRUE(f->butAldenSetup->isEnabled());
    EXPECT_TRUE(r.printer->Enabled());
    // TGR_Initialize is called only once, so switching kind while running does not start the
    // printer again.
    EXPECT_EQ(r.sim.count("TGR_Initialize"), 1);

    // The recorder refuses a line: the box falls back and the reason shows.
    r.sim.results("TGR_SendRasterToPrinter", {3});
    // With the send returning 3, SendLine stops the printer; the box unticks and the label shows
    // the printer's status.
    r.printer->SendLine();
    EXPECT_FALSE(r.printer->Enabled());
    EXPECT_FALSE(f->chkEnabled->isChecked());
    EXPECT_FALSE(f->lblStatus->isHidden());
    EXPECT_EQ(f->lblStatus->text(), r.printer->Status());
    EXPECT_FALSE(anyMessageBox());

    r.printer->TogglePrinterForm();
    EXPECT_FALSE(r.printer->PrinterFormVisible());
}

TEST(SidescanRecorder, PrinterPopupBoxFallsBackWhenTheOutputCannotStart)
{
    PopupRig r;
    // The service names a library that does not exist in the rig's folder.
    r.service(r.dir.filePath(QStringLiteral("absent.so")));
    r.load();
    r.printer->TogglePrinterForm();
    auto* f = r.printerForm();
    ASSERT_NE(f, nullptr);
    // Enabling fails, the box falls back unticked and the status names the missing file.
    f->chkEnabled->click();
    EXPECT_FALSE(r.printer->Enabled());
    EXPECT_FALSE(f->chkEnabled->isChecked());
    EXPECT_TRUE(f->lblStatus->text().contains(QStringLiteral("absent.so")));
    EXPECT_FALSE(f->lblStatus->isHidden());
    EXPECT_FALSE(anyMessageBox());
}

TEST(SidescanRecorder, AldenPopupEditsTheSettingsAtOnceAndOnClosing)
{
    PopupRig r;
    TAldenSettings& s = r.printer->Settings();
    // These values are set before the popup opens, so it shows them: OpMode 2 reads "Right Chan"
    // and LineRepeat 1 is index 1 of four choices.
    s.OpMode = 2;
    s.Negative = true;
    s.LineRepeat = 1;
    r.printer->SetAldenOn(true);
    r.printer->TogglePrinterForm();
    ASSERT_NE(r.printerForm(), nullptr);
    r.printerForm()->butAldenSetup->click();
    ASSERT_TRUE(r.printer->AldenSetupFormVisible());
    auto* a = r.aldenForm();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Alden Printer Setup"));
    EXPECT_EQ(a->cxOpMode->currentText(), QStringLiteral("Right Chan"));
    EXPECT_TRUE(a->chkNegative->isChecked());
    EXPECT_EQ(a->cxLineRepeat->currentIndex(), 1);
    EXPECT_EQ(a->cxLineRepeat->count(), 4);

    // Each control writes its value into the settings at once.
    a->cxOpMode->setCurrentIndex(1);
    EXPECT_EQ(s.OpMode, 1);
    a->chkNegative->click();
    EXPECT_FALSE(s.Negative);
    a->cxLineRepeat->setCurrentIndex(3);
    EXPECT_EQ(s.LineRepeat, 3);

    // Closing writes all three back, over anything set meanwhile.
    s.OpMode = 0;
    // Hiding the popup does not write back; Free destroys the form, and that writes all three
    // values over the OpMode 0 set meanwhile.
    r.printer->ToggleAldenSetupForm();
    EXPECT_FALSE(r.printer->AldenSetupFormVisible());
    r.printer->PopupSlot(TSidescanPrinter::ppAldenSetup).Free();
    EXPECT_EQ(s.OpMode, 1);
    EXPECT_EQ(s.LineRepeat, 3);
}

TEST(SidescanRecorder, PopupsNeedAPlotAndComeBackWhereTheyWere)
{
    PopupRig r;
    TSidePlot* plot = r.printer->Plot;
    // With no plot, the toggle opens nothing.
    r.printer->Plot = nullptr;
    r.printer->TogglePrinterForm();
    EXPECT_FALSE(r.printer->PrinterFormVisible());

    r.printer->Plot = plot;
    r.printer->TogglePrinterForm();
    ASSERT_TRUE(r.printer->PrinterFormVisible());
    // The open printer popup and the closed Alden one are saved as visible and not visible.
    r.printer->SaveSettings(&r.reg, RecorderFixture::AppKey);
    EXPECT_TRUE(r.reg.ReadBool(RecorderFixture::AppKey, QStringLiteral("PrinterFormVisible"), false));
    EXPECT_FALSE(r.reg.ReadBool(RecorderFixture::AppKey, QStringLiteral("AldenSetupFormVisible"), true));

    TSidescanPrinter other;
    other.PopupParent = &r.view;
    // A second printer loads the same key; RestorePopups opens nothing until it has a plot, then
    // opens the printer popup only.
    other.LoadSettings(&r.reg, RecorderFixture::AppKey);
    other.RestorePopups(&r.reg, RecorderFixture::AppKey);   // no plot yet: nothing
    EXPECT_FALSE(other.PrinterFormVisible());
    other.Plot = plot;
    other.RestorePopups(&r.reg, RecorderFixture::AppKey);
    EXPECT_TRUE(other.PrinterFormVisible());
    EXPECT_FALSE(other.AldenSetupFormVisible());
}

} // namespace SidescanPrinterPopupsTest
