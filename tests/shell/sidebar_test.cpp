/*
 * Tests the sidebar form against a live globals object. Values set on the globals, aux messages
 * written to it and timer ticks drive the row labels, the aux panels and their greying. The row
 * count, icons and text boxes go back into the globals and the registry. A test stores its inputs
 * on g before calling make, which builds the form and runs Loaded. The ExecLoadIcon and
 * ExecTextBoxEdit hooks take the place of running the modal dialogs, so a test can act inside a
 * dialog and return OK or Cancel.
 */
#include "support/globals_fixture.h"

#include "core/registry_ctrl.h"
#include "sensors/con_globals.h"
#include "sensors/mercator.h"
#include "shell/sidebar_form.h"
#include "shell/sensor_texts.h"
#include "shell/sidebar_values.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

using namespace GlobalsFixture;

namespace {

// Builds one aux-data message carrying text. The text length goes at offset 15 and the bytes from
// offset 17, so "X1" gives a 19-byte message with length 2. Writing it to the globals reaches the
// sidebar's aux panels, as the tests show.
TConMsg sidebarAuxMsg(const QByteArray& text)
{
    TConMsg m(uint16_t(17 + text.size()));
    m.setTx(NodeAux);
    m.setMsgType(mtAuxData);
    m.setSeq(SeqSingle);
    m.setU16(15, uint16_t(text.size()));
    m.setBytes(17, text.constData(), size_t(text.size()));
    return m;
}

// An icon file of 16 x 16 pictures, one solid colour each.
QByteArray iconFile(const std::vector<QColor>& colours)
{
    // Builds an ICO file: a 6-byte header, then one 16-byte directory entry per picture. Each
    // picture follows as a 40-byte bitmap header, 32-bit pixels and a 1-bit mask whose 16-pixel
    // rows pad to 4 bytes, so each one is 40 + 1024 + 64 = 1128 bytes.
    const int side = 16, pixels = side * side * 4, mask = side * 4, header = 40;
    const int entrySize = header + pixels + mask;
    QByteArray out;
    const auto u16 = [&out](int v) { out.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    const auto u32 = [&out, &u16](int v) { u16(v & 0xffff); u16((v >> 16) & 0xffff); };
    u16(0);
    u16(1);
    u16(int(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
        out.append(char(side)).append(char(side)).append(char(0)).append(char(0));
        u16(1);
        u16(32);
        u32(entrySize);
        // Picture i starts past the header and every directory entry, then i whole pictures: with
        // two colours, at 38 and at 1166.
        u32(6 + 16 * int(colours.size()) + int(i) * entrySize);
    }
    for (const QColor& c : colours) {
        u32(header);
        u32(side);
        // The bitmap height is doubled because an icon's bitmap holds both the colour rows and the
        // mask rows.
        u32(side * 2);
        u16(1);
        u16(32);
        for (int k = 0; k < 6; ++k)
            u32(0);
        for (int p = 0; p < side * side; ++p)
            out.append(char(c.blue())).append(char(c.green())).append(char(c.red())).append(char(255));
        out.append(QByteArray(mask, '\0'));
    }
    return out;
}

// g is attached to the rig before any form exists. The host gets a fixed size so the layout is the
// same in every test.
class Sidebar : public ::testing::Test, public GlobalsRig
{
protected:
    Sidebar()
    {
        attach(g);
        host.resize(400, 800);
    }

    TfrmSidebar& make()
    {
        // The form gets this fixture's globals, timers, registry controller and clock, so tests
        // drive it through them and read back what it stores.
        TConsoleParts p;
        p.Globals = &g;
        p.Timers = &timers;
        p.RegCtrl = &reg;
        p.Clock = &clock;
        bar = std::make_unique<TfrmSidebar>(&host, p);
        bar->Loaded();
        return *bar;
    }

    QStringList rowTexts() const
    {
        QStringList out;
        for (int i = 0; i < bar->Rows().Count(); ++i)
            out << bar->RowLabel(i)->text();
        return out;
    }

    // Stores one input code per row in order, then the row count; call it before make.
    void rows(std::initializer_list<int> codes)
    {
        int i = 0;
        for (int c : codes)
            g.SetSerInput(i++, c);
        g.NumSerInputs = int(codes.size());
    }

    // Writes bytes into the test's temporary folder and returns the path; a failed open is
    // reported, but the path is still returned.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    TConGlobals g;
    QWidget host;
    // Declared last so it is destroyed before host and g, which it was built with.
    std::unique_ptr<TfrmSidebar> bar;
};

} // namespace

// FormatFixed does not follow printf's rules. Precision defaults to two places, so %f of 1.5 gives
// 1.50, and %2f of 3 still gives 3.00. A width such as 6 pads on the left. Text around the number
// is kept, as is the sign of a value that rounds to zero. A format with no number comes back
// unchanged.
TEST_F(Sidebar, FloatFormatsAreNotPrintf)
{
    struct Case { const char* format; double value; const char* text; };
    const Case cases[] = {
        {"%f", 1.5, "1.50"},        {"%2f", 3, "3.00"},          {"%.1f°", 12.34, "12.3°"},
        {"%.3fm", 12.5, "12.500m"}, {"%.2fm", -0.004, "-0.00m"}, {"%6.1f", 2.26, "   2.3"},
        {"no number", 1, "no number"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SensorTexts::FormatFixed(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.text)) << c.format;
}

// Rows stay between one and MaxRows: deleting the only row does nothing, and ten adds stop at
// eight. Each change shows in NumSerInputs and in the number of combo boxes on panSerInput.
TEST_F(Sidebar, AddStopsAtEightAndDeleteAtOne)
{
    g.NumSerInputs = 1;
    TfrmSidebar& s = make();
    ASSERT_EQ(s.Rows().Count(), 1);
    s.DeleteItem();
    EXPECT_EQ(s.Rows().Count(), 1);
    EXPECT_EQ(g.NumSerInputs, 1);
    for (int i = 0; i < 10; ++i)
        s.AddItem();
    EXPECT_EQ(s.Rows().Count(), SidebarValues::MaxRows);
    EXPECT_EQ(g.NumSerInputs, 8);
    EXPECT_EQ(s.panSerInput->findChildren<QComboBox*>().size(), 8);
    s.DeleteItem();
    EXPECT_EQ(s.Rows().Count(), 7);
    EXPECT_EQ(g.NumSerInputs, 7);
    EXPECT_EQ(s.panSerInput->findChildren<QComboBox*>().size(), 7);
}

// A stored count past the rows there can be: as many as there can be, and the count follows.
TEST_F(Sidebar, StoredCountAboveEightGivesEightRows)
{
    // 12 is clamped to eight rows, and the clamped count is written back to g.
    g.NumSerInputs = 12;
    TfrmSidebar& s = make();
    EXPECT_EQ(s.Rows().Count(), 8);
    EXPECT_EQ(g.NumSerInputs, 8);
}

TEST_F(Sidebar, StoredInputOutsideTheCodesSelectsNothing)
{
    // 9 and -1 are not codes, so those rows select no entry and their labels stay empty while the
    // heading row fills.
    rows({9, -1, SidebarValues::vcHeading});
    TfrmSidebar& s = make();
    EXPECT_EQ(s.RowCombo(0)->currentIndex(), -1);
    EXPECT_EQ(s.RowCombo(1)->currentIndex(), -1);
    TCompassRec rec;
    rec.Heading = 45;
    rec.Flags = TCompassRec::HeadingBit;
    g.SetShipCompass(rec);
    EXPECT_EQ(rowTexts(), QStringList({"", "", "45.0°"}));
}

TEST_F(Sidebar, TwoRowsWithOneCodeBothUpdate)
{
    // Heading is in rows 0 and 2; codes with no value yet show an empty label.
    rows({SidebarValues::vcHeading, SidebarValues::vcPitchRoll, SidebarValues::vcHeading, SidebarValues::vcCogSog, SidebarValues::vcLatLon});
    TfrmSidebar& s = make();
    TCompassRec rec;
    rec.Heading = 12.34;
    rec.Pitch = -2;
    rec.Roll = 1.24;
    rec.Flags = TCompassRec::HeadingBit | TCompassRec::PitchBit;   // no roll: no pitch/roll text
    g.SetShipCompass(rec);
    EXPECT_EQ(rowTexts(), QStringList({"12.3°", "", "12.3°", "", ""}));
    rec.Flags |= TCompassRec::RollBit;
    g.SetShipCompass(rec);
    // Once RollBit is also set, both values show with one decimal each: -2 as -2.0° and 1.24 as
    // 1.2°.
    EXPECT_EQ(s.RowLabel(1)->text(), QStringLiteral("-2.0° 1.2°"));

    // The RMC sentence feeds the GPS: course and speed go to row 3 and the position to row 4, each
    // built with the shared format helpers.
    g.ProcessGPS(QStringLiteral("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
    EXPECT_EQ(s.RowLabel(3)->text(), FormatCourse(84.4) + u' ' + FormatKnots(22.4));
    TDmsPosRec dms;
    TLatLonRec pos;
    pos.Lat = g.GPSLatitude();
    pos.Lon = g.GPSLongitude();
    // The expected position text is built from the globals' own latitude and longitude, so the
    // test does not depend on how the sentence's coordinates are parsed.
    LatLonToDms(dms, pos);
    EXPECT_EQ(s.RowLabel(4)->text(), FormatLat(dms) + u' ' + FormatLon(dms));

    // Another code chosen: stored, and a blank until its value comes.
    s.RowCombo(0)->setCurrentIndex(SidebarValues::vcTurns);
    // Choosing in the combo stores that row's code at once. The newly chosen row shows a single
    // space rather than an empty string, and row 2 keeps the heading.
    EXPECT_EQ(g.GetSerInput(0), int(SidebarValues::vcTurns));
    EXPECT_EQ(s.RowLabel(0)->text(), QStringLiteral(" "));
    EXPECT_EQ(s.RowLabel(2)->text(), QStringLiteral("12.3°"));
}

// After a value arrives, three ticks leave it fresh and the fourth greys it. Further ticks keep it
// grey with its text, and the next value of the same kind clears the grey.
TEST_F(Sidebar, AValueGreysOnTheFourthTickAndStays)
{
    rows({SidebarValues::vcHeading});
    TfrmSidebar& s = make();
    TCompassRec rec;
    rec.Heading = 90;
    rec.Flags = TCompassRec::HeadingBit;
    g.SetShipCompass(rec);
    for (int tick = 1; tick <= 3; ++tick) {
        timers.Tick();
        EXPECT_FALSE(s.IsGray(s.RowLabel(0))) << "tick " << tick;
    }
    timers.Tick();
    EXPECT_TRUE(s.IsGray(s.RowLabel(0)));
    timers.Tick();
    EXPECT_TRUE(s.IsGray(s.RowLabel(0)));
    EXPECT_EQ(s.RowLabel(0)->text(), QStringLiteral("90.0°")) << "the value stays, greyed";
    g.SetShipCompass(rec);
    EXPECT_FALSE(s.IsGray(s.RowLabel(0)));
}

TEST_F(Sidebar, ACompassLineUpdatesOnlyTheAuxBox)
{
    rows({SidebarValues::vcHeading, SidebarValues::vcPitchRoll});
    TfrmSidebar& s = make();
    EXPECT_TRUE(s.gbAuxCompass->isHidden());
    // The line carries heading, roll and pitch after H, R and P; the labels show each with one
    // decimal and a degree sign.
    g.Write(sidebarAuxMsg("H12.5R1.5P-2.0*"));
    EXPECT_FALSE(s.gbAuxCompass->isHidden());
    EXPECT_EQ(s.labHeading->text(), QStringLiteral("12.5°"));
    EXPECT_EQ(s.labPitch->text(), QStringLiteral("-2.0°"));
    EXPECT_EQ(s.labRoll->text(), QStringLiteral("1.5°"));
    // The aux compass is kept apart from the ship compass. The heading and pitch/roll rows stay
    // empty, and neither the aux data panel nor the unknown-line view appears.
    EXPECT_EQ(rowTexts(), QStringList({"", ""}));
    EXPECT_TRUE(s.panAuxData->isHidden());
    EXPECT_TRUE(s.panAuxViewUnknown->isHidden());
    // Four ticks grey the aux heading just as they grey a row, and its text stays.
    for (int tick = 0; tick < 4; ++tick)
        timers.Tick();
    EXPECT_TRUE(s.IsGray(s.labHeading));
    EXPECT_EQ(s.labHeading->text(), QStringLiteral("12.5°"));
}

TEST_F(Sidebar, UnknownLinesFillTheMemoWhenShown)
{
    TfrmSidebar& s = make();
    // An unrecognised line reveals the unknown-line view but not the memo; lines are only
    // collected while the memo is shown.
    g.Write(sidebarAuxMsg("X1"));
    EXPECT_FALSE(s.panAuxViewUnknown->isHidden());
    EXPECT_TRUE(s.memAuxData->isHidden());
    EXPECT_TRUE(s.MemoLines().isEmpty()) << "not kept while the memo is hidden";
    s.btnAuxView->click();
    EXPECT_FALSE(s.memAuxData->isHidden());
    EXPECT_EQ(s.btnAuxView->text(), QStringLiteral("Hide"));

    // Line ends are dropped, so "A1\r\n" gives A1 and a bare "\n" gives an empty line.
    g.Write(sidebarAuxMsg("A1\r\n"));
    g.Write(sidebarAuxMsg("\n"));
    EXPECT_EQ(s.MemoLines(), QStringList({"A1", ""}));
    // The memo keeps the last six lines. A1, the empty line and Z2 to Z8 make nine, so A1, the
    // empty line and Z2 fall off.
    for (int i = 2; i <= 8; ++i)
        g.Write(sidebarAuxMsg("Z" + QByteArray::number(i)));
    EXPECT_EQ(s.MemoLines(), QStringList({"Z3", "Z4", "Z5", "Z6", "Z7", "Z8"}));
    EXPECT_EQ(s.memAuxData->toPlainText(), QStringLiteral("Z3\nZ4\nZ5\nZ6\nZ7\nZ8"));

    s.btnAuxView->click();
    EXPECT_TRUE(s.memAuxData->isHidden());
    EXPECT_EQ(s.btnAuxView->text(), QStringLiteral("View"));
}

// Turns are a count: neither the aux panel nor a row gives them a unit.
TEST_F(Sidebar, TurnsCarryNoUnit)
{
    // Turns, altitude and depth rows; depth never gets a value here and stays empty.
    rows({SidebarValues::vcTurns, SidebarValues::vcAltitude, SidebarValues::vcDepth});
    TfrmSidebar& s = make();
    g.Write(sidebarAuxMsg("L012340"));
    EXPECT_FALSE(s.panAuxData->isHidden());
    // The aux panel shows this line's turns as 12.34 with no unit, while the "12.5M" line after it
    // shows 12.500m.
    EXPECT_EQ(s.panAuxData->text(), QStringLiteral("12.34"));

    g.Write(sidebarAuxMsg("12.5M"));
    EXPECT_EQ(s.panAuxData->text(), QStringLiteral("12.500m"));

    TAuxDataRec rec;
    rec.Turns = 7.5;
    rec.TurnsValid = true;
    rec.Altitude = 3.25;
    rec.AltitudeValid = true;
    g.SetAuxData(rec);
    // Rows use two decimals: turns as a bare 7.50 and altitude as 3.25m.
    EXPECT_EQ(rowTexts(), QStringList({"7.50", "3.25m", ""}));
}

TEST_F(Sidebar, AStaleIconIndexShowsAndStoresIconZero)
{
    // A two-icon file with red and green pictures, checked by IconCountIn before the form reads
    // it.
    const QString two = writeFile(QStringLiteral("two.ico"), iconFile({Qt::red, Qt::green}));
    ASSERT_EQ(SidebarValues::IconCountIn(two), 2);
    // Slot 0 names the two-icon file with index 5, past its last icon. Slot 1 names a file that
    // does not exist. Slot 2 names a file that is no icon, with index 1.
    g.SetIconFileName(0, two);
    g.SetIconIndex(0, 5);
    g.SetIconFileName(1, dir.filePath(QStringLiteral("gone.ico")));
    g.SetIconFileName(2, writeFile(QStringLiteral("text.ico"), "not an icon at all"));
    g.SetIconIndex(2, 1);
    TfrmSidebar& s = make();

    // The out-of-range index falls back to icon 0 for the picture. 0 is written both to g and to
    // the registry key Icon0IconIndex under Sidebar.
    EXPECT_EQ(s.IconPictures[0].pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(g.GetIconIndex(0), 0);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Sidebar"), QStringLiteral("Icon0IconIndex"), -1), 0);
    EXPECT_EQ(s.IconPictures[1], SidebarValues::DefaultIcon(1)) << "missing file";
    EXPECT_EQ(s.IconPictures[2], SidebarValues::DefaultIcon(2)) << "not an icon file";
    EXPECT_EQ(g.GetIconIndex(2), 1) << "the index of a file without icons is left alone";

    // The dialog: the stored file and index, another icon chosen, stored on OK.
    s.ExecLoadIcon = [&](TfrmLoadIcon& d) {
        EXPECT_EQ(d.FileName(), two);
        EXPECT_EQ(d.IconIndex(), 0);
        EXPECT_TRUE(d.seIcon->isEnabled());
        EXPECT_EQ(d.lbAvailable->text(), QStringLiteral("Icons Available: 2"));
        d.seIcon->setValue(1);
        EXPECT_EQ(d.Picture().pixelColor(8, 8), QColor(Qt::green));
        return true;
    };
    s.IconDblClick(0);
    EXPECT_EQ(g.GetIconIndex(0), 1);
    EXPECT_EQ(s.IconPictures[0].pixelColor(8, 8), QColor(Qt::green));

    // "Default": no file, icon 0.
    s.ExecLoadIcon = [](TfrmLoadIcon& d) {
        d.ShowDefault();
        EXPECT_EQ(d.lbAvailable->text(), QStringLiteral("Icons Available: N/A"));
        EXPECT_FALSE(d.seIcon->isEnabled());
        return true;
    };
    s.IconDblClick(0);
    EXPECT_TRUE(g.GetIconFileName(0).isEmpty());
    EXPECT_EQ(s.IconPictures[0], SidebarValues::DefaultIcon(0));
}

TEST_F(Sidebar, TextBoxesOkAndClearAll)
{
    // Globals number the text boxes 1 to 8, while panTextBox and edTextbox count from 0, so box 1
    // is index 0 and box 8 is index 7.
    g.SetTextBox(1, QStringLiteral("Vessel"));
    g.SetTextBox(8, QStringLiteral("Last"));
    TfrmSidebar& s = make();
    EXPECT_EQ(s.panTextBox[0]->text(), QStringLiteral("Vessel"));

    s.ExecTextBoxEdit = [](TfrmTextBoxEdit& d) {
        EXPECT_EQ(d.edTextbox[0]->text(), QStringLiteral("Vessel"));
        EXPECT_EQ(d.edTextbox[7]->text(), QStringLiteral("Last"));
        d.edTextbox[2]->setText(QStringLiteral("Dive 14"));
        // 40 characters in edit field 3 come back as 25 in box 4, so stored text is cut to 25.
        d.edTextbox[3]->setText(QString(40, u'x'));
        return true;
    };
    s.TextBoxDblClick();
    EXPECT_EQ(g.GetTextBox(3), QStringLiteral("Dive 14"));
    EXPECT_EQ(g.GetTextBox(4), QString(25, u'x'));
    EXPECT_EQ(s.panTextBox[2]->text(), QStringLiteral("Dive 14"));
    // On OK, the edit lands in g, in the panel and in the registry under Sidebar/TextBox3.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Sidebar"), QStringLiteral("TextBox3"), QString()), QStringLiteral("Dive 14"));

    // Clear All stores nothing until OK.
    s.ExecTextBoxEdit = [](TfrmTextBoxEdit& d) {
        d.btnClearAll->click();
        return false;
    };
    s.TextBoxDblClick();
    EXPECT_EQ(g.GetTextBox(1), QStringLiteral("Vessel"));
    s.ExecTextBoxEdit = [](TfrmTextBoxEdit& d) {
        d.btnClearAll->click();
        return true;
    };
    s.TextBoxDblClick();
    for (int i = 1; i <= 8; ++i)
        EXPECT_TRUE(g.GetTextBox(i).isEmpty()) << i;
    EXPECT_TRUE(s.panTextBox[0]->text().isEmpty());
}

// A line the aux reader refuses leaves its previous reading: that must not show again as fresh.
TEST_F(Sidebar, ARefusedAuxLineIsNoFreshValue)
{
    TfrmSidebar& s = make();
    g.Write(sidebarAuxMsg("12.5M"));
    for (int tick = 0; tick < 4; ++tick)
        timers.Tick();
    ASSERT_TRUE(s.IsGray(s.panAuxData));
    // A line ending in '#' is refused: the old text stays grey and the line counts as unknown,
    // which reveals the unknown-line view.
    g.Write(sidebarAuxMsg("9.0M#"));
    EXPECT_TRUE(s.IsGray(s.panAuxData));
    EXPECT_EQ(s.panAuxData->text(), QStringLiteral("12.500m"));
    EXPECT_FALSE(s.panAuxViewUnknown->isHidden());
}
