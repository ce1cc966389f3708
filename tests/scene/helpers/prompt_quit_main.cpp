// A program's main in small, for the quit tests: velkor_prompt_quit <hive> <kind> [scene]. It
// starts as every program of the console does (TShellStart: quit on signals, the hive and its
// lock), shows a main window that writes "Closed"=1 under Software\Brantel\PromptQuit as it
// closes, and from the event loop opens a modal prompt of <kind>, then many more of the same one
// after another, as code that asks item after item would. "prompt open" goes to stdout once the
// first prompt shows. Only the final save writes the hive. Exit 3 when the window had closed by
// the time a prompt returned: the code after a prompt met a console half taken down. Kinds: tell, ask, text, file (the
// shell's prompts), core (the node operations' prompts), dialog (a dialog's own exec), menu (a
// menu's exec), scene (the simulator world loading the scene file named, whose refusals are
// told after the load).

#include "core/core_prompts.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "scene/simulator/d3d_world_model.h"
#include "shell/core_prompt_boxes.h"
#include "shell/main_window_host.h"
#include "shell/scene_prompt_route.h"
#include "shell/shell_start.h"
#include "widgets/shell_prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int Repeats = 200;

class TMainWindow : public QWidget, public TMainWindowHost
{
public:
    TMainWindow() { InstallMainWindowHost(this); }
    ~TMainWindow() override { InstallMainWindowHost(nullptr); }

    QWidget* DialogParent() override { return this; }
    void HandleVuskKey(uint8_t) override {}
    void ShowAppMessage(const QString& Text) override { std::fprintf(stderr, "status: %s\n", qPrintable(Text)); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        Registry::hive()
            .openKey(Registry::Root::CurrentUser, QStringLiteral("Software\\Brantel\\PromptQuit"), true)
            ->setValue(QStringLiteral("Closed"), Registry::REG_DWORD, Registry::RegValue::dwordData(1));
        Closed = true;
        e->accept();
    }

public:
    bool Closed = false;
};

// Says once that a prompt (a dialog or a menu) has shown.
class TPromptWatch : public QObject
{
protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!said && Event->type() == QEvent::Show && (qobject_cast<QDialog*>(Watched) || qobject_cast<QMenu*>(Watched))) {
            said = true;
            std::printf("prompt open\n");
            std::fflush(stdout);
        }
        return false;
    }

private:
    bool said = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PromptQuit"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: velkor_prompt_quit <hive> <kind> [scene]\n");
        return 64;
    }
    const QString kind = args[2];
    InstallCorePromptBoxes();
    InstallScenePromptRoute();
    TShellStart start(QStringLiteral("PromptQuit"));
    if (!start.OpenHive(args[1]))
        return TShellStart::HeldHiveExit;
    start.Hive().setSaveDelays(3600 * 1000, 3600 * 1000);
    start.InstallLinkHooks();

    TMainWindow window;
    window.resize(400, 300);
    TPromptWatch watch;
    app.installEventFilter(&watch);

    std::unique_ptr<TD3DWorldModel> world;
    std::function<void()> ask;
    if (kind == QLatin1String("tell")) {
        ask = [&] { Prompts().Tell(&window, QStringLiteral("Told"), TShellPrompts::pkInformation); };
    } else if (kind == QLatin1String("ask")) {
        ask = [&] { Prompts().Ask(&window, QStringLiteral("Asked?"), TShellPrompts::pkConfirmation); };
    } else if (kind == QLatin1String("text")) {
        ask = [&] {
            QString value;
            Prompts().AskText(&window, QStringLiteral("Text"), QStringLiteral("Text:"), value);
        };
    } else if (kind == QLatin1String("file")) {
        ask = [&] {
            QString name;
            Prompts().AskFileName(&window, TShellPrompts::fmOpen, QStringLiteral("Open"), QStringLiteral("Any (*)"),
                                  QString(), name);
        };
    } else if (kind == QLatin1String("core")) {
        ask = [] { CorePrompts().Tell(QStringLiteral("Told"), QStringLiteral("Core"), TCorePrompts::pkError); };
    } else if (kind == QLatin1String("dialog")) {
        ask = [&] {
            QDialog dialog(&window);
            dialog.exec();
        };
    } else if (kind == QLatin1String("menu")) {
        ask = [&] {
            QMenu menu(&window);
            menu.addAction(QStringLiteral("Item"));
            menu.exec(window.mapToGlobal(QPoint(10, 10)));
        };
    } else if (kind == QLatin1String("scene") && args.size() == 4) {
        world = std::make_unique<TD3DWorldModel>();
        world->SetIniFile(args[3]);
        ask = [&] { world->Initialize(); };
    } else {
        std::fprintf(stderr, "velkor_prompt_quit: unknown kind %s\n", qPrintable(kind));
        return 64;
    }
    bool closedUnderPrompt = false;
    QTimer::singleShot(0, &window, [&] {
        for (int n = 0; n < Repeats; ++n) {
            ask();
            closedUnderPrompt = closedUnderPrompt || window.Closed;
        }
    });
    const int rc = start.Run(window);
    world.reset();
    if (closedUnderPrompt)
        start.Say(QStringLiteral("the window closed while a prompt was open"));
    return start.Finish(closedUnderPrompt ? 3 : rc);
}
