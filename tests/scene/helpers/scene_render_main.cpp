// The default scene drawn once, as a new user's console would first show it, for the
// whole-program driver: velkor_scene_render <picture.png> [width height]. The scene is the one
// the engine writes into the data folder when it is missing; settings are the code's defaults.
// Prints the picture's path last; exit 1 when the scene does not load or no frame is drawn.

#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"
#include "scene/simulator/d3d_world_model.h"
#include "shell/scene_prompt_route.h"
#include "widgets/shell_prompts.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Nobody is there to answer: notices go to the error output, questions are declined.
class TPrintedPrompts : public TShellPrompts
{
public:
    bool Ask(QWidget*, const QString& Text, TKind) override
    {
        std::fprintf(stderr, "question declined: %s\n", qPrintable(Text));
        return false;
    }
    void Tell(QWidget*, const QString& Text, TKind) override { std::fprintf(stderr, "%s\n", qPrintable(Text)); }
    bool AskText(QWidget*, const QString&, const QString&, QString&) override { return false; }
    bool AskFolder(QWidget*, const QString&, QString&) override { return false; }
    bool AskFileName(QWidget*, TFileMode, const QString&, const QString&, const QString&, QString&) override
    {
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velkor"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 2 && args.size() != 4) {
        std::fprintf(stderr, "usage: velkor_scene_render <picture.png> [width height]\n");
        return 2;
    }
    const QSize size = args.size() == 4 ? QSize(args[2].toInt(), args[3].toInt()) : QSize(800, 600);
    if (size.width() <= 0 || size.height() <= 0 || size.width() > 8192 || size.height() > 8192) {
        std::fprintf(stderr, "velkor_scene_render: a size of 1 to 8192 pixels each way\n");
        return 2;
    }
    TPrintedPrompts prompts;
    InstallPrompts(&prompts);
    InstallScenePromptRoute();

    Registry::RegHive hive;
    TRegistryCtrl settings(nullptr, &hive);
    settings.SetRegPath(QStringLiteral("Software\\Brantel\\Velkor"));
    int status = 0;
    {
        TD3DWorldModel world;
        world.SetRegistry(&settings);
        world.Loaded();
        world.SetSurfaceSize(size);
        // What the scene could not take, as it comes: no event loop runs here for the notice.
        world.OnStatus = [](const QString& Text) { std::fprintf(stderr, "%s\n", qPrintable(Text)); };
        world.Initialize();
        if (!world.Initialized()) {
            std::fprintf(stderr, "velkor_scene_render: the scene %s did not load\n", qPrintable(world.GetIniFile()));
            status = 1;
        } else {
            world.RenderFrame(16);
            if (world.LastFrame().isNull()) {
                std::fprintf(stderr, "velkor_scene_render: %s\n", qPrintable(world.Notice()));
                status = 1;
            } else if (!world.LastFrame().save(args[1], "PNG")) {
                std::fprintf(stderr, "velkor_scene_render: cannot write %s\n", qPrintable(args[1]));
                status = 1;
            } else {
                std::printf("scene %s drawn by %s\n%s\n", qPrintable(world.GetIniFile()),
                            qPrintable(world.RendererName()), qPrintable(args[1]));
            }
        }
        world.SetRegistry(nullptr);
    }
    InstallPrompts(nullptr);
    return status;
}
