// The Bathy form offscreen: it shows what its pane decides, its charts are set up as the pane
// expects, beeps go through the hook, and the charts go below 500 pixels.

#include "instruments/bathy/bathy_form.h"
#include "instruments/bathy/bathy_form_app_setup.h"
#include "instruments/bathy/con_bathy.h"
#include "sensors/con_globals.h"
#include "support/globals_fixture.h"
#include "support/link_hook_capture.h"
#include "widgets/aled.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QEvent>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include <memory>

namespace BathyFormTest {

using namespace BathyPane;

struct FormRig
{
    GlobalsFixture::GlobalsRig rig;
    TConGlobals globals;
    TestSupport::LinkHookCapture hooks;
    std::unique_ptr<TbaBathyForm> form;

    FormRig()
    {
        rig.attach(globals);
        globals.SetVOS(1500);
        const QString path = QStringLiteral("Apps\\Bathy\\Pane1");
        rig.reg.WriteString(path, QStringLiteral("Head"), QStringLiteral("Bathy 40"));
        TAppFormArgs args;
        args.RegCtrl = &rig.reg;
        args.RegPath = path;
        args.AppKey = QStringLiteral("Apps\\Bathy");
        TConsoleParts parts;
        parts.Connection = &rig.ex;
        parts.Clock = &rig.clock;
        parts.Timers = &rig.timers;
        parts.RegCtrl = &rig.reg;
        parts.Globals = &globals;
        form = std::make_unique<TbaBathyForm>(args, parts);
    }
    ~FormRig() { form.reset(); }
};

TBathyReading reading(double Depth)
{
    TBathyReading r;
    r.DepthComputed = true;
    r.Depth = Depth;
    r.EchoValid = true;
    r.Echo = 10000;
    r.DepthAlarmOn = true;
    r.StampMs = 1.7e12;
    return r;
}

TEST(BathyForm, ShowsReadingsChartsAndBeeps)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    EXPECT_EQ(f.Pane().BatClient().Key, "Heads\\Bathy 40");
    EXPECT_EQ(f.TimeAxis()->format(), "hh:mm:ss");
    EXPECT_TRUE(f.DepthAxis()->isReverse());
    EXPECT_EQ(f.ProfileInfo()->text(), " New Profile - Unsaved");

    f.Pane().BathyData(reading(12.5));
    EXPECT_EQ(f.Panel(pnDepth)->text(), "12.50m");
    EXPECT_EQ(f.Panel(pnAltimeter)->text(), "1.500m");
    EXPECT_EQ(f.Panel(pnConductivity)->text(), "N/A");
    ASSERT_EQ(f.DepthSeries()->count(), 1);
    EXPECT_EQ(f.DepthSeries()->at(0), QPointF(1.7e12, 12.5));
    EXPECT_DOUBLE_EQ(f.SeabedSeries()->at(0).y(), 14.0);
    EXPECT_DOUBLE_EQ(f.DepthAxis()->max(), 12.5 + 7.5);

    r.rig.timers.Tick();
    EXPECT_TRUE(f.DepthAlarmRed());
    r.rig.timers.Tick();
    EXPECT_FALSE(f.DepthAlarmRed());
    EXPECT_EQ(r.hooks.beeps.size(), 2u);
}

// Style changes a widget goes through.
struct StyleChanges : QObject
{
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

TEST(BathyForm, ARepeatedReadingLeavesThePanelsStyleAlone)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(900, 700);
    f.show();
    f.Pane().BathyData(reading(12.5));
    QApplication::processEvents();
    const QString sheet = f.Panel(pnDepth)->styleSheet();
    ASSERT_FALSE(sheet.isEmpty());
    StyleChanges changes;
    f.Panel(pnDepth)->installEventFilter(&changes);
    f.Pane().BathyData(reading(12.5));
    f.Pane().BathyData(reading(13.0));
    QApplication::processEvents();
    EXPECT_EQ(f.Panel(pnDepth)->text(), "13.00m");
    EXPECT_EQ(f.Panel(pnDepth)->styleSheet(), sheet);
    EXPECT_EQ(changes.count, 0) << "the same look is not polished again";

    // The alarm's red is a new sheet, and it is set.
    r.rig.timers.Tick();
    ASSERT_TRUE(f.DepthAlarmRed());
    EXPECT_NE(f.Panel(pnDepth)->styleSheet(), sheet);
    EXPECT_GT(changes.count, 0);
    f.Panel(pnDepth)->removeEventFilter(&changes);
}

TEST(BathyForm, NoChartsBelow500PixelsAndHover)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.resize(900, 700);
    f.show();
    QApplication::processEvents();
    EXPECT_TRUE(f.TimeChart()->isVisible());
    EXPECT_TRUE(f.ProfileChart()->isVisible());

    // Hover: the value under the mouse in the displayed column's read-out.
    f.ProfileChart()->resize(400, 300);
    f.Pane().ShowColumn(psTemp);
    f.ProfileSeries()->replace(QList<QPointF>{{0, 0}, {100, 10}});
    auto* x = static_cast<QValueAxis*>(f.ProfileChart()->chart()->axes(Qt::Horizontal).first());
    auto* y = static_cast<QValueAxis*>(f.ProfileChart()->chart()->axes(Qt::Vertical).first());
    x->setRange(0, 100);
    y->setRange(0, 10);
    QApplication::processEvents();
    QChart* c = f.ProfileChart()->chart();
    const QPointF inChart = c->mapToPosition(QPointF(50, 5), f.ProfileSeries());
    f.ProfileMouseAt(f.ProfileChart()->mapFromScene(c->mapToScene(inChart)));
    EXPECT_NEAR(f.Readout(roTemp)->text().toDouble(), 5, 0.1);
    EXPECT_NEAR(f.Readout(roPsi)->text().toDouble(), 50, 0.6);

    f.resize(450, 700);
    QApplication::processEvents();
    ASSERT_EQ(f.width(), 450);
    EXPECT_EQ(f.Pane().ScreenMode, 0);
    EXPECT_FALSE(f.TimeChart()->isVisible());
    EXPECT_FALSE(f.ProfileChart()->isVisible());
}

TEST(BathyForm, AppSetupStoresItsOptions)
{
    FormRig r;
    TbaBathyForm& f = *r.form;
    f.show();
    f.ToggleAppSetupForm();
    ASSERT_TRUE(f.AppSetupFormVisible());
    QCheckBox* box = f.AppSetupForm()->Box(QStringLiteral("chkUpdateManualDensity"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_TRUE(f.Pane().UpdateManualDensity);
    f.SaveSettings();
    EXPECT_TRUE(r.rig.reg.ReadBool(QStringLiteral("Apps\\Bathy\\Pane1"), QStringLiteral("UpdateManualDensity"), false));
    EXPECT_TRUE(r.rig.reg.ReadBool(QStringLiteral("Apps\\Bathy\\Pane1"), QStringLiteral("AppSetupFormVisible"), false));
    // Closing the pane with the popup open saves it as open, and the next pane opens it.
    r.form.reset();
    EXPECT_TRUE(r.rig.reg.ReadBool(QStringLiteral("Apps\\Bathy\\Pane1"), QStringLiteral("AppSetupFormVisible"), false));
}

} // namespace BathyFormTest
