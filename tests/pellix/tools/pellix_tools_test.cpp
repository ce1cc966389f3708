/*
 * Tests the tools-menu logic against a recording view and a real logger that writes into a
 * temporary folder. The areas covered are the log size text, the menu visibility list, languages
 * and units, the log key, recording, the start and end of a replay, and the checks set as the menu
 * opens. ToolsRig points the logger at a registry store on Pellix's root and at its own folder
 * before anything is logged. Its parts() gives the tests references to its members. The last two
 * tests send real key presses to a whole window built by the form rig.
 */
#include "pellix/tools/pellix_tools.h"
#include "pellix/settings/pellix_settings.h"

#include "core/con_msg.h"
#include "core/date_time.h"
#include "core/registry_ctrl.h"
#include "log/logger.h"
#include "platform/reg_tree.h"
#include "pellix/window/pellix_form_rig.h"
#include "shell/tools/screen_prints.h"
#include "sonar/con_sonar.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QToolButton>

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {

using Pellix::TToolsItem;

// Keeps the last value given to each item, so an item missing from a map was never set. Every
// status text is stored in order, and a hide is recorded as "<hidden>".
class RecordingToolsView : public Pellix::TPellixToolsView
{
public:
    void SetItemVisible(TToolsItem Item, bool Visible) override { visible[Item] = Visible; }
    void SetItemChecked(TToolsItem Item, bool Checked) override { checked[Item] = Checked; }
    void SetItemEnabled(TToolsItem Item, bool Enabled) override { enabled[Item] = Enabled; }
    void SetItemCaption(TToolsItem Item, const QString& Caption) override { captions[Item] = Caption; }
    void ShowLogStatus(const QString& Text) override { status.push_back(Text); }
    void HideStatus() override { status.push_back(QStringLiteral("<hidden>")); }
    void SetReplayLocked(bool Locked) override { locked = Locked; }

    std::map<TToolsItem, bool> visible, checked, enabled;
    std::map<TToolsItem, QString> captions;
    std::vector<QString> status;
    bool locked = false;
};

// Builds a log message carrying payload bytes after the header, sent from node 2 to the console.
// The i-th message is stamped i/86400 later than the first.
TConMsg logMsg(int i, int payload)
{
    TConMsg m(uint16_t(ConMsgHeaderSize + payload));
    m.setTime(DateTimeToDouble(QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0))) + i / 86400.0);
    m.setTx(2);
    m.setRx(NodeConsole);
    m.setMsgType(2);
    m.setSeq(SeqSingle);
    m.setNode(2);
    return m;
}

// A logger writing into a folder of its own, with one finished log to replay.
struct ToolsRig {
    QTemporaryDir dir;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};
    TLogger logger;
    RecordingToolsView view;
    Pellix::TPellixTools tools{view, logger};
    int unitsSet = -1;

    ToolsRig()
    {
        EXPECT_TRUE(dir.isValid());
        // The store's path is set before the logger receives it, so the logger's reads and writes
        // land under Pellix's root.
        reg.SetRegPath(Pellix::PellixRootPath);
        logger.SetRegCtrl(&reg);
        logger.SetLogPath(dir.path());
        // unitsSet stays −1 until the logic asks for a change of units, so a test can tell "no
        // call" apart from a call with 0.
        tools.SetHeadUnits = [this](int u) { unitsSet = u; };
    }
    // std::tie gives references, so structured bindings in a test alias the rig's own members.
    auto parts() { return std::tie(tools, view, logger, unitsSet); }
    QString writeLog(const QString& name, int messages)
    {
        EXPECT_TRUE(logger.LogOnFile(name));
        for (int i = 0; i < messages; ++i)
            logger.LogMsg(logMsg(i, 40));
        // The name is read before LogOff, while the log is still open.
        const QString file = logger.FileName();
        logger.LogOff();
        return file;
    }
};

TEST(PellixTools, LogStatusCountsWholeThousands)
{
    const struct {
        qint64 size;
        const char* text;
    } cases[] = {{0, "Log 0k"}, {999, "Log 0k"}, {12000, "Log 12k"}, {12999, "Log 12k"}, {13000, "Log 13k"},
                 {5000000000LL, "Log 5000000k"}};
    for (const auto& c : cases)
        EXPECT_EQ(Pellix::LogStatusText(c.size), QString::fromLatin1(c.text)) << c.size;
}

TEST(PellixTools, MenuVisibilityHidesOnlyNumbersEqualToZero)
{
    const int n = int(Pellix::TopLevelItems().size());
    ASSERT_EQ(n, 18);
    const struct {
        const char* list;
        std::vector<int> hidden;
    } cases[] = {{"", {}},          {"1,0,1", {1}},    {"0", {0}},       {"1,x,0", {2}},
                 {" 0 ,1", {0}},    {"2,-1,00", {2}}, {"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0,0", {17}}};
    for (const auto& c : cases) {
        const std::vector<bool> visible = Pellix::MenuVisibility(QString::fromLatin1(c.list), n);
        ASSERT_EQ(int(visible.size()), n);
        for (int i = 0; i < n; ++i) {
            const bool shouldHide = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            EXPECT_EQ(visible[size_t(i)], !shouldHide) << c.list << " entry " << i;
        }
    }
}

TEST(PellixTools, OneZeroOneHidesOnlyAlwaysOnTop)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    tools.ApplyMenuVisibility(QStringLiteral("1,0,1"));
    ASSERT_EQ(view.visible.size(), 18u);
    for (const auto& [item, shown] : view.visible)
        EXPECT_EQ(shown, item != TToolsItem::AlwaysOnTop) << Pellix::ToolsEntry(item).Caption.toStdString();
    // Sub-menu entries are not counted: the list's second item is the menu's second entry.
    EXPECT_EQ(view.visible.count(TToolsItem::CursorLeft), 0u);
}

TEST(PellixTools, LanguagesSwitchUnitsAndTheColoursCaption)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    // Language 1 switches the units to 1 (feet) and sets the US spelling of the Colours caption;
    // language 0 switches back.
    tools.LanguageClicked(1);
    EXPECT_EQ(tools.Language(), 1);
    EXPECT_EQ(unitsSet, 1);
    EXPECT_TRUE(view.checked[TToolsItem::LanguageUS]);
    EXPECT_TRUE(view.checked[TToolsItem::UnitsFeet]);
    EXPECT_EQ(view.captions[TToolsItem::Colours], QStringLiteral("Colo&rs"));

    tools.LanguageClicked(0);
    EXPECT_EQ(unitsSet, 0);
    EXPECT_TRUE(view.checked[TToolsItem::UnitsMetres]);
    EXPECT_EQ(view.captions[TToolsItem::Colours], QStringLiteral("Colou&rs"));

    // The disabled languages and stored nonsense change nothing.
    unitsSet = -1;
    view.captions.clear();
    // 2 and 7 are disabled languages and −1 and 8 are out of range. Neither the click nor the
    // stored value may change the language, the units or any caption.
    for (int index : {2, 7, -1, 8}) {
        tools.LanguageClicked(index);
        tools.SetLanguage(index);
    }
    EXPECT_EQ(tools.Language(), 0);
    EXPECT_EQ(unitsSet, -1);
    EXPECT_TRUE(view.captions.empty());
}

TEST(PellixTools, CtrlLStopsALogAndItsAutomaticLogging)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    tools.ProcessLogKey();   // idle: the logger starts one on its next check
    EXPECT_TRUE(logger.AutoLogOn());

    ASSERT_TRUE(logger.LogOnFile(QStringLiteral("dive")));
    // While a log runs, the key stops it and also turns automatic logging off, so the logger does
    // not start another.
    tools.ProcessLogKey();
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_FALSE(logger.AutoLogOn());
}

TEST(PellixTools, CtrlLWhileReplayingDoesNothing)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    const QString file = rig.writeLog(QStringLiteral("dive"), 5);
    ASSERT_TRUE(logger.ReplayFromFile(file)) << logger.LastStatus().toStdString();
    ASSERT_TRUE(logger.IsReplaying());
    // While replaying, the key touches neither logging nor the replay.
    tools.ProcessLogKey();
    EXPECT_FALSE(logger.AutoLogOn());
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_TRUE(logger.IsReplaying());
    // The replay is closed before the rig, and with it the logger and its folder, is destroyed.
    logger.CloseReplay();
}

TEST(PellixTools, RecordShowsLoggingAndEachMessageTheSize)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    // The check approves and names the log, so the record click starts logging without asking.
    logger.OnCheckLogOn = [](TLogger*, bool& ok, QString& name) {
        ok = true;
        name = QStringLiteral("record");
    };
    tools.RecordClicked();
    ASSERT_TRUE(logger.IsLogging()) << logger.LastStatus().toStdString();
    EXPECT_EQ(view.status.back(), QStringLiteral("Logging"));
    EXPECT_TRUE(view.checked[TToolsItem::LogRecord]);
    EXPECT_FALSE(view.enabled[TToolsItem::LogPlay]);

    // Messages with 200-byte payloads are added until the size reaches 12000, and the next check
    // makes sure it stays below 13000, so the text must read "Log 12k".
    while (logger.GetLogSize() < 12000)
        logger.LogMsg(logMsg(1, 200));
    ASSERT_LT(logger.GetLogSize(), 13000);
    tools.Logged();
    EXPECT_EQ(view.status.back(), QStringLiteral("Log 12k"));

    // A second click stops the log: the status is hidden, Record is unchecked and Play can be used
    // again.
    tools.RecordClicked();
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_EQ(view.status.back(), QStringLiteral("<hidden>"));
    EXPECT_FALSE(view.checked[TToolsItem::LogRecord]);
    EXPECT_TRUE(view.enabled[TToolsItem::LogPlay]);
}

TEST(PellixTools, AReplayThatEndsRestoresGainAndRange)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    int gain = 40, range = 7, activations = 0, videoClosed = 0;
    std::vector<std::pair<int, int>> restored;
    tools.HeadGain = [&] { return gain; };
    tools.HeadRange = [&] { return range; };
    tools.RestoreHead = [&](int g, int r) { restored.emplace_back(g, r); };
    tools.ActivateHead = [&] { ++activations; };
    tools.CloseReplayVideo = [&] { ++videoClosed; };

    // Opening takes the head's gain and range at that moment (40, 7), disables Record and Play,
    // checks Play and locks the view.
    tools.ReplayOpened();
    EXPECT_FALSE(view.enabled[TToolsItem::LogRecord]);
    EXPECT_FALSE(view.enabled[TToolsItem::LogPlay]);
    EXPECT_TRUE(view.checked[TToolsItem::LogPlay]);
    EXPECT_TRUE(view.locked);

    gain = 90;   // the log's own settings took over while it played
    range = 2;
    // Closing restores the values taken at opening, not the log's 90 and 2, and does so once. It
    // also activates the head and closes the replay video once each.
    tools.ReplayClosed();
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0], std::make_pair(40, 7));
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(videoClosed, 1);
    EXPECT_TRUE(view.enabled[TToolsItem::LogRecord]);
    EXPECT_TRUE(view.enabled[TToolsItem::LogPlay]);
    EXPECT_FALSE(view.checked[TToolsItem::LogPlay]);
    EXPECT_FALSE(view.locked);
}

TEST(PellixTools, MenuOpeningShowsTheVideoPanelOnlyWhereItCanShow)
{
    ToolsRig rig;
    auto [tools, view, logger, unitsSet] = rig.parts();
    Pellix::TToolsMenuState state;
    state.VideoPanelVisible = true;
    state.AltitudePanelVisible = true;
    tools.MenuOpening(state);
    // The video panel is shown as checked only when video input is on or a replay runs, even
    // though the panel itself is visible.
    EXPECT_FALSE(view.checked[TToolsItem::VideoPanel]);        // no input and no replay
    EXPECT_FALSE(view.checked[TToolsItem::EchosounderChart]);  // the chart is off
    EXPECT_TRUE(view.checked[TToolsItem::QuickPrintOn]);
    state.VideoInputOn = true;
    state.SounderChartOn = true;
    tools.MenuOpening(state);
    EXPECT_TRUE(view.checked[TToolsItem::VideoPanel]);
    EXPECT_TRUE(view.checked[TToolsItem::EchosounderChart]);
}

}  // namespace

// --- the window's keys ---------------------------------------------------------------------------

namespace {

bool pellixToolsKey(QWidget& To, int Key, Qt::KeyboardModifiers Modifiers)
{
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    // sendEvent returns what the receiver reports, and the press must also be left accepted to
    // count as handled.
    return QCoreApplication::sendEvent(&To, &press) && press.isAccepted();
}

}  // namespace

// Ctrl+P is the resolution button's: it steps the resolution mode and nothing is printed, on
// file or on paper.
TEST(PellixTools, CtrlPClicksTheResolutionButtonAndPrintsNothing)
{
    PellixFormTest::PellixFormWorld w;
    PellixFormTest::PellixFormHost f(w.make());
    TbaPellixForm& form = *f.form;
    int captures = 0, printed = 0;
    // Screen captures are counted and return a 4×4 image, so a print attempt shows without
    // grabbing the screen. Both printing and saving count as printed.
    form.Prints().Capture = [&](QWidget*, QImage& Image) {
        ++captures;
        Image = QImage(4, 4, QImage::Format_RGB32);
        return true;
    };
    QObject::connect(&form.Prints(), &TScreenPrints::Printed, [&] { ++printed; });
    QObject::connect(&form.Prints(), &TScreenPrints::Saved, [&] { ++printed; });

    // The button starts at "Very Fast". One Ctrl+P gives "Normal" with the head at resolution 3,
    // and a second gives "Fast".
    ASSERT_EQ(form.ResButton()->text(), QStringLiteral("Very Fast"));
    pellixToolsKey(form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(form.ResButton()->text(), QStringLiteral("Normal"));
    EXPECT_EQ(form.Head().SonClient().GetResolution(), 3);
    pellixToolsKey(form, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(form.ResButton()->text(), QStringLiteral("Fast"));
    // Any queued print or save signal is delivered before the counts are checked at zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(printed, 0);

    // Ctrl+F is the print to file; Ctrl+S the sector button.
    pellixToolsKey(form, Qt::Key_F, Qt::ControlModifier);
    // Ctrl+F captures once, so the capture counter is live and its zero above means that Ctrl+P
    // printed nothing.
    EXPECT_EQ(captures, 1);
    pellixToolsKey(form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(form.SectorButton()->text(), QString::fromUtf8("180\u00B0"));
}

// Keys need exactly Alt or exactly Ctrl: Alt+Shift+G and Ctrl+Shift+G leave the gain, Alt+G and
// Ctrl+G step it; Ctrl+L asks for an automatic log and stops a running one.
TEST(PellixTools, WindowKeysNeedExactlyAltOrCtrl)
{
    PellixFormTest::PellixFormWorld w;
    PellixFormTest::PellixFormHost f(w.make());
    TbaPellixForm& form = *f.form;
    TIntProp* gain = form.Head().SonClient().Gain();
    gain->SetValue(50);

    // With Shift added, neither Alt+G nor Ctrl+G touches the gain. Alt+G then lowers it 50→49, and
    // two Ctrl+G raise it to 51.
    pellixToolsKey(form, Qt::Key_G, Qt::AltModifier | Qt::ShiftModifier);
    pellixToolsKey(form, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(gain->GetValue(), 50);
    pellixToolsKey(form, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(gain->GetValue(), 49);
    pellixToolsKey(form, Qt::Key_G, Qt::ControlModifier);
    pellixToolsKey(form, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(gain->GetValue(), 51);

    TLogger& logger = *form.Controller().Logger();
    pellixToolsKey(form, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(logger.AutoLogOn());
    // A log is opened on a file in the world's folder, so the next Ctrl+L is the one that stops a
    // running log.
    ASSERT_TRUE(logger.LogOnFile(w.dir.filePath(QStringLiteral("keys.V4LOG"))));
    pellixToolsKey(form, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(logger.IsLogging());
    EXPECT_FALSE(logger.AutoLogOn());
}
