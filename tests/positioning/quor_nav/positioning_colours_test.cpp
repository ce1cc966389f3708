// The positioning window's own pieces of state on the form: the PPI's colour schemes under the
// positioning root (not the sonar panes'), the one "LSQFlt" box the "LSQFilterOn" setting loads
// into and saves from, and the current-features grid's heading colour.

#include "positioning/chart_features/quor_nav_features_panel.h"
#include "positioning/node/con_quor_nav.h"
#include "positioning/quor_nav/quor_nav_form.h"
#include "positioning/test_panel/quor_nav_test_panel_form.h"
#include "quor_nav_rig.h"
#include "sonar/son_plot.h"
#include "sonar/son_plot_widget.h"
#include "support/pump.h"
#include "widgets/basic_colour_setup.h"
#include "widgets/son_cols.h"
#include "widgets/sonar_colour_setup.h"
#include "widgets/v4_bitmap.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTableWidget>

#include <initializer_list>
#include <map>
#include <memory>

using namespace QuorNavRig;

namespace PositioningColoursTest {

const QString formPath = QStringLiteral("Apps\\Positioning\\Positioning");
const QString ownSchemes = QString::fromLatin1(TbaQuorNavForm::ColoursRoot) + QStringLiteral("\\Colours\\Sonar");
const QString sonarSchemes = QStringLiteral("Colours\\Sonar");   // under the console's path

std::unique_ptr<TbaQuorNavForm> shownForm(PaneConsoleFixture::PaneConsole& Console)
{
    Console.reg.WriteString(formPath, QStringLiteral("Head"), QStringLiteral("QuorNav 90"));
    Console.headKey(HeadKey, QStringLiteral("QuorNav"), 90);
    auto form = Console.showForm<TbaQuorNavForm>(formPath, QStringLiteral("Positioning"), 900, 700);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return !form->Pane().Loading(); }));
    return form;
}

// A scheme value: entries (index, red, green, blue).
QByteArray scheme(std::initializer_list<std::initializer_list<int>> Entries)
{
    QByteArray out;
    for (const auto& e : Entries)
        for (int b : e)
            out.append(char(b));
    return out;
}

void putScheme(TRegistryCtrl& Reg, const QString& Key, const QString& Name, const QByteArray& Data)
{
    ASSERT_TRUE(Reg.WriteBinary(Key, Name, Data.constData(), int(Data.size())));
}

QByteArray schemeValue(TRegistryCtrl& Reg, const QString& Key, const QString& Name)
{
    QByteArray data(Reg.BinarySize(Key, Name), '\0');
    Reg.ReadBinary(Key, Name, data.data(), int(data.size()));
    return data;
}

QRgb rgb(QRgb C)
{
    return C & 0xFFFFFF;
}

// The colour most of an image's pixels have.
QRgb mostCommon(const QImage& Image)
{
    std::map<QRgb, int> counts;
    const QImage img = Image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[rgb(img.pixel(x, y))];
    QRgb best = 0;
    int most = -1;
    for (const auto& [c, n] : counts)
        if (n > most) {
            best = c;
            most = n;
        }
    return best;
}


// Schemes of the same names but other colours under the sonar panes' root must not reach the PPI.
TEST(PositioningColours, ThePpiTakesTheStoredSchemeFromThePositioningRoot)
{
    PaneConsoleFixture::PaneConsole console;
    putScheme(console.reg, ownSchemes, QStringLiteral("Default"), scheme({{5, 0, 0, 64}, {4, 255, 255, 0}}));
    putScheme(console.reg, ownSchemes, QStringLiteral("Sea"), scheme({{5, 10, 200, 30}, {4, 1, 2, 3}}));
    putScheme(console.reg, sonarSchemes, QStringLiteral("Default"), scheme({{5, 0, 0, 64}}));
    putScheme(console.reg, sonarSchemes, QStringLiteral("Land"), scheme({{5, 200, 10, 10}}));
    console.reg.WriteInteger(formPath, QStringLiteral("ColourScheme"), 1);
    auto form = shownForm(console);
    TSonCols& colours = form->PlotColours();

    EXPECT_EQ(colours.SchemeNames(), (QStringList{QStringLiteral("Default"), QStringLiteral("Sea")}));
    EXPECT_EQ(colours.CurrentIndex(), 1);
    TSonPlot& plot = form->PPI()->Plot();
    EXPECT_EQ(rgb(PaletteRgb(plot.Palette()[5])), rgb(qRgb(10, 200, 30)));
    // The panels around the PPI follow its background and bearing-mark entries.
    EXPECT_EQ(rgb(form->Pane().PanelBackground()), rgb(qRgb(10, 200, 30)));
    EXPECT_EQ(rgb(form->Pane().PanelText()), rgb(qRgb(1, 2, 3)));

    // The "Colours" submenu lists those schemes, the stored one ticked; a pick is remembered
    // under the pane's key and drawn.
    QMenu* menu = form->ColoursMenu();
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Sea"));
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(console.reg.ReadInteger(formPath, QStringLiteral("ColourScheme"), -1), 0);
    EXPECT_EQ(rgb(PaletteRgb(plot.Palette()[5])), rgb(qRgb(0, 0, 64)));
    EXPECT_EQ(rgb(form->Pane().PanelBackground()), rgb(qRgb(0, 0, 64)));
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    EXPECT_FALSE(menu->actions()[1]->isChecked());

    // A window whose root holds no scheme yet writes its "Default" there, not beside the sonar's.
    PaneConsoleFixture::PaneConsole fresh;
    putScheme(fresh.reg, sonarSchemes, QStringLiteral("Land"), scheme({{5, 200, 10, 10}}));
    auto empty = shownForm(fresh);
    EXPECT_EQ(empty->PlotColours().SchemeNames(), QStringList{QStringLiteral("Default")});
    EXPECT_TRUE(fresh.reg.ValueExists(ownSchemes, QStringLiteral("Default")));
    EXPECT_FALSE(fresh.reg.ValueExists(sonarSchemes, QStringLiteral("Default")));
}

TEST(PositioningColours, AnEditedSchemeIsSavedUnderThePositioningRoot)
{
    PaneConsoleFixture::PaneConsole console;
    putScheme(console.reg, ownSchemes, QStringLiteral("Default"), scheme({{5, 0, 0, 64}}));
    putScheme(console.reg, ownSchemes, QStringLiteral("Sea"), scheme({{5, 10, 200, 30}}));
    const QByteArray sonarSea = scheme({{5, 200, 10, 10}});
    putScheme(console.reg, sonarSchemes, QStringLiteral("Default"), scheme({{5, 0, 0, 64}}));
    putScheme(console.reg, sonarSchemes, QStringLiteral("Sea"), sonarSea);
    auto form = shownForm(console);
    ASSERT_EQ(form->PlotColours().CurrentIndex(), 0);

    // The scheme editor "Colour Setup" opens, on "Sea": the background's red to 77, applied.
    TSonarColourSetupForm editor(nullptr, 1, &form->PlotColours());
    editor.show();
    editor.SelectPatch(editor.findChild<TColourPatch*>(QStringLiteral("SonarBackColour")));
    editor.ScrollR->setValue(255 - 77);
    editor.Apply();

    EXPECT_EQ(schemeValue(console.reg, ownSchemes, QStringLiteral("Sea")), scheme({{5, 77, 200, 30}}));
    EXPECT_EQ(schemeValue(console.reg, sonarSchemes, QStringLiteral("Sea")), sonarSea);
    QStringList sonarNames;
    console.reg.GetValueNames(sonarSchemes, sonarNames);
    EXPECT_EQ(sonarNames, (QStringList{QStringLiteral("Default"), QStringLiteral("Sea")}));
    // Editing selects: the pane key remembers the scheme and the panels take its colours.
    EXPECT_EQ(console.reg.ReadInteger(formPath, QStringLiteral("ColourScheme"), -1), 1);
    EXPECT_EQ(rgb(form->Pane().PanelBackground()), rgb(qRgb(77, 200, 30)));
    EXPECT_EQ(rgb(PaletteRgb(form->PPI()->Plot().Palette()[5])), rgb(qRgb(77, 200, 30)));
}

// "LSQFilterOn" is the test panel's hidden "LSQFlt": the window has no box of its own.
TEST(PositioningSettings, TheLsqFilterIsTheTestPanelsOneBox)
{
    PaneConsoleFixture::PaneConsole console;
    console.reg.WriteBool(formPath, QStringLiteral("LSQFilterOn"), true);
    auto form = shownForm(console);
    TConQuorNav& node = form->Pane().Node();
    QCheckBox* box = form->TestPanel().Box(QuorNavTestPanel::TBox::LSQFilt);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(form->findChildren<QCheckBox*>(QStringLiteral("ck_LSQFilt")), QList<QCheckBox*>{box});
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(node.LSQFilter);

    box->setChecked(false);
    EXPECT_FALSE(node.LSQFilter);
    form->SaveSettings();
    EXPECT_FALSE(console.reg.ReadBool(formPath, QStringLiteral("LSQFilterOn"), true));
    box->setChecked(true);
    EXPECT_TRUE(node.LSQFilter);
    form->SaveSettings();
    EXPECT_TRUE(console.reg.ReadBool(formPath, QStringLiteral("LSQFilterOn"), false));
    // Still one byte, as before.
    EXPECT_EQ(console.reg.BinarySize(formPath, QStringLiteral("LSQFilterOn")), 1);
}

TEST(PositioningFeatures, CurrentFeaturesHeadingTakesTheSidePanelsColour)
{
    PaneConsoleFixture::PaneConsole console;
    auto form = shownForm(console);
    const QWidget* side = form->findChild<QWidget*>(QStringLiteral("pan_NavSel"));
    ASSERT_NE(side, nullptr);
    TQuorNavFeaturesPanel& panel = form->FeaturesPanel();
    EXPECT_EQ(panel.CurrentFeaturesHeadingColour(), side->palette().color(side->backgroundRole()));

    // The heading is painted in the colour given.
    panel.SetCurrentFeaturesHeadingColour(QColor(200, 30, 30));
    QTableWidget* grid = panel.CurrentFeaturesGrid();
    QWidget* home = grid->parentWidget();
    grid->setParent(nullptr);   // the grid is hidden in its group: shown on its own to look at it
    grid->resize(300, 80);
    grid->show();
    EXPECT_EQ(mostCommon(grid->horizontalHeader()->grab().toImage()), rgb(qRgb(200, 30, 30)));
    grid->hide();
    grid->setParent(home);
}

} // namespace PositioningColoursTest
