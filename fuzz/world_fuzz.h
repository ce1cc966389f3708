#pragma once

// Shared by the 3-D world's targets: a GUI application (the overlays draw text), a data folder of
// the process's own where the worlds write their shipped scenes, meshes and pictures, and prompts
// that only keep what the world tells the operator. Nothing here needs an OpenGL context: the
// worlds load, step and lay out their draw lists headless.

#include "font_leaks.h"
#include "fuzz_support.h"
#include "shell/scene_prompt_route.h"
#include "support/scripted_shell_prompts.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSet>
#include <QTemporaryDir>

namespace WorldFuzz {

struct TRig
{
    QTemporaryDir dir;
    TestSupport::TScriptedShellPrompts prompts;
};

// Once per process, before any world is made.
inline TRig& Rig()
{
    static TRig* rig = [] {
        Fuzz::EnsureAppOf<QGuiApplication>();
        auto* r = new TRig;
        InstallScenePromptRoute();
        FUZZ_CHECK(r->dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(r->dir.filePath(QStringLiteral("data"))));
        return r;
    }();
    rig->prompts.told.clear();
    rig->prompts.asked.clear();
    return *rig;
}

inline void Put(const QString& Path, QByteArrayView Bytes)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile f(Path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(Bytes.data(), Bytes.size()) == Bytes.size());
}

// The files of a folder as they were when made; Restore removes whatever was written since (the
// mesh caches a load leaves beside its sources), so each input starts from the same files.
class TFolderState
{
public:
    explicit TFolderState(const QString& Folder) : folder(Folder)
    {
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            kept.insert(f.fileName());
    }
    void Restore() const
    {
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            if (!kept.contains(f.fileName()))
                QFile::remove(f.filePath());
    }

private:
    QString folder;
    QSet<QString> kept;
};

} // namespace WorldFuzz
