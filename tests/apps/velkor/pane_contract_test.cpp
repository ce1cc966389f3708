// Every pane form Velkor registers, held to what the main window asks of one: it is made in a
// console on its own settings and the simulated card, paints without asking the operator
// anything, saves its settings once its heads have answered, is made again from them and saves the
// same, and leaves no window behind when it goes.

#include "velkor/velkor_forms.h"

#include "core/con_defs.h"
#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/con_node.h"
#include "links/app_comms_server.h"
#include "links/con_qelm_group.h"
#include "platform/reg_tree.h"
#include "shell/app_form_classes.h"
#include "shell/app_parts.h"
#include "shell/basic_app_form.h"
#include "shell/data_mod.h"
#include "shell/registry_ctrl_v4.h"
#include "shell/v4_splitter_panel.h"
#include "sim/sim_qelm_card.h"
#include "support/pump.h"
#include "support/scoped_env.h"
#include "support/scripted_prompts.h"
#include "support/scripted_shell_prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

QString ClassName(TAppClasses Class)
{
    const QString name = AppFormClassName(Class);
    return name.isEmpty() ? QStringLiteral("Class%1").arg(int(Class)) : name;
}

// One case: an application class with a form.
struct TFormCase
{
    TAppClasses Class;
    friend void PrintTo(const TFormCase& C, std::ostream* Out) { *Out << qPrintable(ClassName(C.Class)); }
};

// Every application class the form-class table sets once the program's registration has run.
const std::vector<TFormCase>& RegisteredFormClasses()
{
    static const std::vector<TFormCase> classes = [] {
        RegisterVelkorForms();
        std::vector<TFormCase> set;
        for (int c = 0; c < AppClassCount; ++c)
            if (AppFormClasses()[c])
                set.push_back({TAppClasses(c)});
        return set;
    }();
    return classes;
}

int SetFormClassCount()
{
    int n = 0;
    for (const TAppFormClass& f : AppFormClasses())
        n += bool(f);
    return n;
}

// The whole hive as text, one entry a key and a value, so two saves can be told apart.
using THiveText = std::map<QString, QString>;

QString ValueText(const Registry::RegValue& V)
{
    switch (V.type) {
    case Registry::REG_SZ:
    case Registry::REG_EXPAND_SZ:
        return QStringLiteral("\"%1\"").arg(V.toText());
    case Registry::REG_DWORD:
        return QStringLiteral("dword:%1").arg(V.toDword());
    default:
        return QStringLiteral("hex(%1):%2").arg(V.type).arg(QString::fromLatin1(V.data.toHex(',')));
    }
}

void Collect(const Registry::RegKey& Key, const QString& Path, THiveText& Out)
{
    Out[Path] = QStringLiteral("(key)");
    for (const Registry::RegValue& v : Key.values())
        Out[Path + QStringLiteral(" : ") + (v.name.isEmpty() ? QStringLiteral("@") : v.name)] = ValueText(v);
    for (const Registry::RegKey* k : Key.subKeys())
        Collect(*k, Path + u'\\' + k->name(), Out);
}

THiveText HiveText(const Registry::RegHive& Hive)
{
    THiveText out;
    for (int r = 0; r < Registry::RootCount; ++r)
        Collect(*Hive.root(Registry::Root(r)), QString::fromLatin1(Registry::rootName(Registry::Root(r))), out);
    return out;
}

// What the second text changed of the first, an entry a line; entries it adds only when asked.
std::string Changes(const THiveText& Before, const THiveText& After, bool Added = true)
{
    QStringList out;
    for (const auto& [k, v] : Before) {
        const auto it = After.find(k);
        if (it == After.end())
            out << QStringLiteral("%1 = %2 -> (gone)").arg(k, v);
        else if (it->second != v)
            out << QStringLiteral("%1 = %2 -> %3").arg(k, v, it->second);
    }
    for (const auto& [k, v] : After)
        if (Added && !Before.count(k))
            out << QStringLiteral("%1 = (none) -> %2").arg(k, v);
    return out.join(u'\n').toStdString();
}

// A window as a failure names it: its class, title and object names up to its top.
QString Describe(const QWidget* W)
{
    QString out = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(W->metaObject()->className()), W->windowTitle());
    for (const QObject* o = W; o; o = o->parent())
        out += QStringLiteral(" <%1 %2>").arg(QString::fromLatin1(o->metaObject()->className()), o->objectName());
    return out;
}

class PaneContract : public ::testing::TestWithParam<TFormCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.set("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        env.set("VELKOR_HIVE", QFile::encodeName(dir.filePath(QStringLiteral("Velkor.reg"))));
        for (QWidget* w : QApplication::topLevelWidgets())
            windowsBefore << w;

        // The console as start-up makes it on a first start (the shipped defaults: the simulated
        // card), on ports of its own.
        data = std::make_unique<TDataMod>(nullptr, &hive);
        data->SharingPort = 0;
        data->AppCommsServer->SetPort(0);
        data->AppReg->HostInfo = [] { return TLocalHostInfo{QStringLiteral("TESTHOST"), QStringLiteral("127.0.0.1")}; };
        data->Loaded();

        host.resize(1000, 700);
        host.show();

        // A modal window the form opens itself, not through the prompts, would hold the test in
        // its loop: it is noted and closed.
        QObject::connect(&modalWatch, &QTimer::timeout, [this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m)
                return;
            modals << Describe(m);
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        modalWatch.start(50);
    }

    void TearDown() override
    {
        closeForm();
        modalWatch.stop();
        data.reset();
    }

    // The settings key of a pane of Class: the first the shipped applications hold, else one of
    // an application of the test's own.
    void findPane(TAppClasses Class)
    {
        TRegistryCtrlV4& reg = *data->AppReg;
        QStringList apps;
        reg.GetKeyNames(QStringLiteral("Apps"), apps);
        for (const QString& a : apps) {
            QStringList panes;
            reg.GetAppPanes(a, panes);
            for (const QString& p : panes)
                if (reg.GetPaneAppClass(a, p) == Class) {
                    app = a;
                    pane = p;
                    return;
                }
        }
        app = QStringLiteral("PaneContract");
        pane = ClassName(Class);
        reg.WriteByte(QStringLiteral("Apps\\") + app, QStringLiteral("Access"), 1);
        reg.WriteString(QStringLiteral("Apps\\") + app, QStringLiteral("AppConfig"), QStringLiteral("1,2,%1,").arg(pane));
        reg.WriteByte(QStringLiteral("Apps\\%1\\%2").arg(app, pane), QStringLiteral("AppClass"), uint8_t(Class));
    }

    // The application opened with the pane's form, as the main window opens one; true once the
    // form has painted.
    bool openForm(TAppClasses Class)
    {
        ActivateAppParts(*data, false);
        data->AppReg->SetCurrentApp(app);
        auto* display = new TFormDisplay(nullptr);
        host.setCentralWidget(display);
        form = CreateAppForm(&host, display, data->AppReg, false, {}, nullptr, {}, nullptr, host.menuBar(),
                             AppFormClasses()[Class], Class, pane, QStringLiteral("Apps\\%1\\%2").arg(app, pane));
        if (!form)
            return false;
        return TestSupport::pumpUntil([this] { return !form || form->Painted(); }) && form;
    }

    // The heads switched on that the simulated card carries and that have not had their
    // configuration from the head yet, a line each. Until a head has answered, its controller
    // holds the block it loaded; the answer sets what follows from the head (frequencies, slopes,
    // bins), so the saves compared are those made once every head with a device answered.
    std::string headsUnanswered() const
    {
        const TSimQelmCard* card = data->QelmGroup ? data->QelmGroup->SimCard() : nullptr;
        const TBasicConExchange* ex = data->MainConnection;
        if (!card || !ex)
            return {};
        QStringList out;
        for (TNodes nd : card->HeadNodes()) {
            const TConNodeList* list = ex->GetNodeList(nd);
            for (int i = 0; list && i < list->Count(); ++i)
                if (const TConNode* n = list->Items(i);
                    n->IsHead() && n->Active() && !static_cast<const TConHead*>(n)->HasUserCfg)
                    out << QStringLiteral("%1 on node %2").arg(n->Key).arg(nd);
        }
        return out.join(u'\n').toStdString();
    }

    bool headsAnswered() const
    {
        return TestSupport::pumpUntil([this] { return headsUnanswered().empty(); });
    }

    // The application closed as the main window closes one: the parts off, the form freed, the
    // exchange last.
    void closeForm()
    {
        if (!host.centralWidget())
            return;
        DeactivateAppParts(*data);
        delete host.takeCentralWidget();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestSupport::pumpPending();
        DeactivateMainConnection(*data);
    }

    // Whatever asked the operator something or opened a modal window since the last look, a line
    // each.
    std::string takeQuestions()
    {
        QStringList out;
        for (const QString& t : corePrompts.asked + corePrompts.told + shellPrompts.asked + shellPrompts.told)
            out << t;
        out << modals;
        corePrompts.asked.clear();
        corePrompts.told.clear();
        shellPrompts.asked.clear();
        shellPrompts.told.clear();
        modals.clear();
        return out.join(u'\n').toStdString();
    }

    // The host's own windows (its menu bar's overflow menu) go with it.
    static bool ownedBy(const QObject* O, const QObject* Owner)
    {
        for (; O; O = O->parent())
            if (O == Owner)
                return true;
        return false;
    }

    // Top-level windows made since the test began that are still there, a line each.
    std::string windowsLeft() const
    {
        QStringList out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!windowsBefore.contains(w) && !ownedBy(w, &host))
                out << Describe(w);
        return out.join(u'\n').toStdString();
    }

    static void SetUpTestSuite() { checked = 0; }

    static void TearDownTestSuite()
    {
        const int set = SetFormClassCount();
        std::cout << "PaneContract: " << checked << " pane form classes checked of the " << set
                  << " the form-class table sets" << std::endl;
        // A run of only some of the group has nothing to hold against the table.
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        if (suite && suite->test_to_run_count() == suite->total_test_count()) {
            EXPECT_EQ(checked, set) << "every pane form class the program registers goes through the contract";
        }
    }

    static inline int checked = 0;

    QTemporaryDir dir;
    TestSupport::ScopedEnv env;
    Registry::RegHive hive;
    TestSupport::TScriptedPrompts corePrompts;
    TestSupport::TScriptedShellPrompts shellPrompts;
    std::unique_ptr<TDataMod> data;
    QMainWindow host;
    QList<QWidget*> windowsBefore;
    QTimer modalWatch;
    QStringList modals;
    QString app;
    QString pane;
    QPointer<TBasicAppForm> form;
};

TEST_P(PaneContract, PaintsSavesRestoresAndCloses)
{
    const TAppClasses cls = GetParam().Class;
    findPane(cls);
    SCOPED_TRACE(qPrintable(QStringLiteral("%1 as pane %2 of %3").arg(ClassName(cls), pane, app)));

    ASSERT_TRUE(openForm(cls)) << "no first paint";
    ASSERT_TRUE(headsAnswered()) << "heads that never answered:\n" << headsUnanswered();
    EXPECT_EQ(takeQuestions(), "") << "asked the operator while it was made and first painted";
    // Closing an application saves its panes, then frees them; what a pane's parts write as they
    // go may add to the save but not undo it.
    form->SaveSettings();
    const THiveText saved = HiveText(hive);
    closeForm();
    const THiveText kept = HiveText(hive);
    EXPECT_EQ(Changes(saved, kept, false), "") << "closing changed what the pane had saved";

    ASSERT_TRUE(openForm(cls)) << "no first paint when made again from its saved settings";
    ASSERT_TRUE(headsAnswered()) << "heads that never answered when made again:\n" << headsUnanswered();
    form->SaveSettings();
    closeForm();
    EXPECT_EQ(Changes(kept, HiveText(hive)), "") << "what it saved did not read back the same";
    EXPECT_EQ(takeQuestions(), "") << "asked the operator while it was saved, made again or closed";
    EXPECT_EQ(windowsLeft(), "") << "windows left behind after the pane closed";
    ++checked;
}

INSTANTIATE_TEST_SUITE_P(, PaneContract, ::testing::ValuesIn(RegisteredFormClasses()),
                         [](const ::testing::TestParamInfo<TFormCase>& Info) {
                             return ClassName(Info.param.Class).toStdString();
                         });

} // namespace
