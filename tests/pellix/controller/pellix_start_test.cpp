// The controller's start and stop: every part brought up in the program's order and taken down
// in its close order, the settings file imported only when it is there, ports held elsewhere.

#include "pellix_start_fixture.h"

#include "core/con_exchange.h"
#include "links/app_comms_server.h"
#include "links/com_port_table.h"
#include "links/con_qelm_group.h"
#include "log/logger.h"
#include "sensors/con_generic.h"
#include "sensors/con_globals.h"
#include "support/test_sonar_head.h"
#include "pellix/window/pellix_form_rig.h"
#include "pellix/tools/tools_menu_form.h"
#include "sonar/con_sonar.h"

#include <QAction>
#include <QDockWidget>
#include <QToolButton>

#include <QHostAddress>
#include <QTcpServer>

#include <optional>

#include <utility>
#include <vector>

using Pellix::TPellixPart;
using namespace PellixTest;

namespace {

const std::vector<TPellixPart> StartOrder = {TPellixPart::MainConn,   TPellixPart::CardGroup,  TPellixPart::Head,
                                             TPellixPart::Globals,    TPellixPart::GenericGPS,
                                             TPellixPart::GenericAuxDevice, TPellixPart::CommandServer};
const std::vector<TPellixPart> CloseOrder = {TPellixPart::MainConn,   TPellixPart::Head,       TPellixPart::CardGroup,
                                             TPellixPart::Globals,    TPellixPart::GenericGPS,
                                             TPellixPart::GenericAuxDevice, TPellixPart::CommandServer};

std::vector<PartStep> stepsOf(const std::vector<TPellixPart>& parts, bool on)
{
    std::vector<PartStep> v;
    for (TPellixPart p : parts)
        v.emplace_back(p, on);
    return v;
}

} // namespace

TEST_F(PellixStart, EmptyHiveStartsEveryPartInOrderAndStopsInTheCloseOrder)
{
    Pellix::TPellixController& c = makeWithHead();
    EXPECT_EQ(c.Store()->RegPath(), QStringLiteral("\\SOFTWARE\\Brantel\\Pellix"));
    EXPECT_EQ(TComPortTable::Instance().Registry(), c.Store()) << "the port table keeps its numbers there";

    c.Start();
    EXPECT_EQ(steps, stepsOf(StartOrder, true));
    EXPECT_EQ(stateAtStep, std::vector<bool>(StartOrder.size(), true));
    for (TPellixPart p : StartOrder)
        EXPECT_TRUE(isActive(p)) << int(p);
    EXPECT_TRUE(c.Warnings().isEmpty()) << qPrintable(c.Warnings().join(u'\n'));
    EXPECT_TRUE(c.MainConn()->AllowRemoteConnects);
    EXPECT_NE(c.MainConn()->Server(), nullptr) << "peer consoles may connect";

    // The two generic nodes: the GPS may be master, the aux device never.
    EXPECT_EQ(c.ConGenericGPS()->Node(), NodeGps);
    EXPECT_EQ(c.ConGenericGPS()->Priority, 128);
    EXPECT_EQ(c.ConGenericAuxDevice()->Node(), NodeAux);
    EXPECT_EQ(c.ConGenericAuxDevice()->Priority, 0);
    EXPECT_EQ(c.MainConn()->GetMaster(NodeGps), c.ConGenericGPS());
    EXPECT_FALSE(c.ConGenericAuxDevice()->CanSend());
    EXPECT_FALSE(c.Logger()->AutoLogUseBase) << "automatic logs are named by date and time";

    // One set of parts, the global values in all three roles.
    const TConsoleParts parts = c.Parts();
    EXPECT_EQ(parts.Connection, c.MainConn());
    EXPECT_EQ(parts.RegCtrl, c.Store());
    EXPECT_EQ(parts.Logger, c.Logger());
    EXPECT_EQ(parts.Timers, c.Ticks());
    EXPECT_EQ(parts.Clock, c.Clock());
    EXPECT_EQ(parts.Globals, c.Globals());
    EXPECT_EQ(parts.Environment, static_cast<TEnvironmentValues*>(c.Globals()));
    EXPECT_EQ(parts.Navigation, static_cast<TNavigationValues*>(c.Globals()));

    steps.clear();
    stateAtStep.clear();
    c.Stop();
    EXPECT_EQ(steps, stepsOf(CloseOrder, false));
    EXPECT_EQ(stateAtStep, std::vector<bool>(CloseOrder.size(), true));
    for (TPellixPart p : StartOrder)
        EXPECT_FALSE(isActive(p)) << int(p);
    EXPECT_EQ(c.MainConn()->Server(), nullptr);

    // Stopping twice, or freeing a stopped controller, does nothing more.
    steps.clear();
    c.Stop();
    EXPECT_TRUE(steps.empty());
}

// A start without a head controller brings up the rest; stopping while logging ends the log.
TEST_F(PellixStart, WithoutAHeadTheRestComesUpAndALogEndsAtTheStop)
{
    Pellix::TPellixController& c = make();
    std::vector<PartStep> seen;
    c.OnPartActive = [&](TPellixPart p, bool on) { seen.emplace_back(p, on); };
    c.Start();
    std::vector<TPellixPart> withoutHead = StartOrder;
    std::erase(withoutHead, TPellixPart::Head);
    EXPECT_EQ(seen, stepsOf(withoutHead, true));

    c.Logger()->LogOnFile(dir.filePath(QStringLiteral("dive.V4LOG")));
    ASSERT_TRUE(c.Logger()->IsLogging());
    c.Stop();
    EXPECT_FALSE(c.Logger()->IsLogging());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("dive.V4LOG"))));
}

// A missing root imports the data folder's settings file when it is there, once; without it the
// root stays missing; a file that does not parse is refused whole, with a message.
TEST_F(PellixStart, SettingsFileIsImportedOnlyWhenPresentAndWhole)
{
    const QByteArray good = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Pellix\\Heads\\Sonar 2]\r\n"
                            "\"Node\"=dword:00000002\r\n\"Priority\"=dword:00000080\r\n";
    const QByteArray bad = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Brantel\\Pellix\\Heads\\Sonar 2]\r\n"
                           "\"Node\"=dword:00000002\r\n\"Blob\"=hex:0g\r\n";
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file;
        bool imported;
        bool message;
    };
    for (const Case& k : {Case{"present", good, true, false}, Case{"absent", std::nullopt, false, false},
                          Case{"unparsable", bad, false, true}}) {
        SCOPED_TRACE(k.name);
        controller.reset();
        hive.clear();
        QFile::remove(settingsFile());
        if (k.file) {
            ASSERT_TRUE(writeSettingsFile(*k.file));
        }

        Pellix::TPellixController& c = make();
        c.Start();
        const QString heads = QStringLiteral("Heads\\Sonar 2");
        EXPECT_EQ(c.Store()->ReadInteger(heads, QStringLiteral("Node"), -1), k.imported ? 2 : -1);
        EXPECT_EQ(c.Store()->ReadInteger(heads, QStringLiteral("Priority"), -1), k.imported ? 128 : -1);
        if (!k.imported) {
            EXPECT_FALSE(c.Store()->KeyExists(QStringLiteral("Heads"), QStringLiteral("Sonar 2"))) << "not a value taken";
        }
        EXPECT_EQ(c.Warnings().size(), k.message ? 1 : 0) << qPrintable(c.Warnings().join(u'\n'));
        if (k.message) {
            EXPECT_TRUE(c.Warnings().value(0).contains(settingsFile())) << qPrintable(c.Warnings().value(0));
            EXPECT_TRUE(c.Warnings().value(0).contains(QLatin1String("line 5"))) << qPrintable(c.Warnings().value(0));
        }
        if (k.file) {
            EXPECT_EQ(QFileInfo(settingsFile()).size(), k.file->size()) << "the file is only read";
        } else {
            EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "nothing is written in its place";
        }
    }

    // Imported once: a later start keeps what changed since.
    controller.reset();
    hive.clear();
    ASSERT_TRUE(writeSettingsFile(good));
    make().Start();
    controller->Store()->WriteInteger(QStringLiteral("Heads\\Sonar 2"), QStringLiteral("Priority"), 5);
    controller.reset();
    make().Start();
    EXPECT_EQ(controller->Store()->ReadInteger(QStringLiteral("Heads\\Sonar 2"), QStringLiteral("Priority"), -1), 5);
}

// Ports another program holds are a warning each; every part still comes up.
TEST_F(PellixStart, HeldPortsWarnAndTheRestRuns)
{
    QTcpServer sharing, commands;
    ASSERT_TRUE(sharing.listen(QHostAddress::Any, 0));
    ASSERT_TRUE(commands.listen(QHostAddress::Any, 0));
    Pellix::TPellixController& c = makeWithHead();
    c.SharingPort = sharing.serverPort();
    c.CommandPort = commands.serverPort();
    QStringList shown;
    c.OnStatus = [&](const QString& t) { shown << t; };

    c.Start();
    ASSERT_EQ(shown.size(), 2) << qPrintable(shown.join(u'\n'));
    EXPECT_TRUE(shown[0].contains(QString::number(sharing.serverPort()))) << qPrintable(shown[0]);
    EXPECT_TRUE(shown[1].contains(QString::number(commands.serverPort()))) << qPrintable(shown[1]);
    EXPECT_EQ(c.Warnings(), shown);
    EXPECT_EQ(steps, stepsOf(StartOrder, true));
    for (TPellixPart p : StartOrder) {
        if (p != TPellixPart::CommandServer) {
            EXPECT_TRUE(isActive(p)) << int(p);
        }
    }
    EXPECT_TRUE(c.Running());
}

// A first start on an empty hive, as the window shows it: the full circle in sector mode 3, Very
// Fast with no data yet (resolution 0, no screen lock), metres, English (UK), on top, and both
// panels hidden.
TEST_F(PellixStart, FirstStartWindowShowsEveryDefault)
{
    Pellix::TPellixController& c = make();
    PellixFormTest::PellixFormHost f(c);
    TbaPellixForm& form = *f.form;
    TConSonar& s = form.Head().SonClient();
    EXPECT_TRUE(c.Running());
    EXPECT_EQ(form.SectorButton()->text(), QString::fromUtf8("360\u00B0"));
    EXPECT_EQ(form.Head().SectorIdx, 0);
    EXPECT_EQ(form.Head().SectorMode, 3);
    EXPECT_EQ(form.ResButton()->text(), QStringLiteral("Very Fast"));
    EXPECT_EQ(s.GetResolution(), 0);
    EXPECT_FALSE(s.ScreenLock());
    EXPECT_EQ(s.Units(), 0);
    Pellix::TToolsMenuForm& menu = form.ToolsMenu();
    EXPECT_TRUE(menu.Action(Pellix::TToolsItem::UnitsMetres)->isChecked());
    EXPECT_TRUE(menu.Action(Pellix::TToolsItem::LanguageUK)->isChecked());
    EXPECT_EQ(menu.Action(Pellix::TToolsItem::Colours)->text(), QStringLiteral("Colou&rs"));
    EXPECT_TRUE(f.host->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form.AlwaysOnTop());
    EXPECT_TRUE(form.AltitudeDock()->isHidden());
    EXPECT_TRUE(form.VideoDock()->isHidden());
    EXPECT_TRUE(form.QuickPrintOn());
    EXPECT_EQ(f.host->windowTitle(), QStringLiteral("Pellix Sonar"));
}
