#pragma once

// What a program's main does around its main window, the same for every program of the console:
// the check for a display, the descriptor limit, an orderly quit on SIGINT and SIGTERM, the hive
// file and its lock, the ending when the display goes, the hive's state in the window's status
// and the links' message and beep hooks. A main uses it in this order:
//
//   if (!TShellStart::CheckDisplay(QStringLiteral("Pellix")))
//       return TShellStart::NoDisplayExit;
//   QApplication app(argc, argv);
//   TShellStart start(QStringLiteral("Pellix"));
//   if (!start.OpenHive(Registry::HiveFile::defaultPath(start.Program())))
//       return TShellStart::HeldHiveExit;
//   start.InstallLinkHooks();
//   ... the program's parts and its main window ...
//   start.ArmLostDisplay([&] { window.SaveWithoutClosing(); });
//   start.FollowHiveStatus(&window, [&](const QString& text) { window.ShowStatus(text); });
//   int rc = start.Run(window);
//   ... the window and the parts go ...
//   return start.Finish(rc);

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class SignalQuit;

namespace Registry {
class HiveFile;
}

// A display to open: DISPLAY or WAYLAND_DISPLAY set, or a platform chosen by QT_QPA_PLATFORM.
bool HasDisplay();

class TShellStart
{
public:
    static constexpr int NoDisplayExit = 2;
    static constexpr int HeldHiveExit = 2;

    // Before the application object: false without a display (said on stderr as Program's; the
    // program ends with NoDisplayExit, since Qt would abort). Otherwise raises the limit on open
    // files, so the peers on ports 4000 and 4001 cannot starve the program's own files.
    static bool CheckDisplay(const QString& Program);

    // Made after the application object (and gone before it) and before any lock, so an early
    // quit request is orderly too: SIGINT and SIGTERM turn down every dialog and menu (and any
    // that opens from then on), wait until the loops they ran are left, then close the main
    // window (the installed host's, which saves), or else end the event loop. Program begins
    // every line the start-up writes to stderr.
    explicit TShellStart(const QString& Program);
    // Disarms the lost-display ending, gives the link hooks back, closes the hive if open and
    // gives SIGINT and SIGTERM back to the system.
    ~TShellStart();
    TShellStart(const TShellStart&) = delete;
    TShellStart& operator=(const TShellStart&) = delete;

    const QString& Program() const { return program; }

    // A quit was asked for (a signal, or the display went): nothing may wait for an answer now.
    bool QuitRequested() const { return quitRequested; }

    // Locks and loads the hive at Path. False when another process holds it: path and pid are
    // said on stderr and the file is untouched (the program ends with HeldHiveExit).
    bool OpenHive(const QString& Path);
    Registry::HiveFile& Hive() { return *hiveFile; }

    // The links' messages as a warning box over the main window (on stderr once a quit was asked
    // for), and their beep as the desktop's.
    void InstallLinkHooks();

    // A windowing system that loses its display says so and calls exit() from inside the event
    // loop: nothing unwinds, and the static destructors would run under the links' threads still
    // at work. From here on the program ends there instead, when it hears of the loss or, failing
    // that, in the first exit handler: SaveWithoutClosing runs (on the main thread), the hive is
    // saved and freed and the process ends with exit code 1. Finish or the destructor disarms it.
    void ArmLostDisplay(std::function<void()> SaveWithoutClosing);
    void Disarm();

    // The hive's state stays in view until something replaces it: Show gets the present state
    // (when there is one) and every change, while Context lives.
    void FollowHiveStatus(QObject* Context, std::function<void(const QString& Text)> Show);

    // Shows Window unless a quit came first, and runs the event loop: its code, or 0.
    int Run(QWidget& Window);

    // Disarms the lost-display ending and closes the hive (final save). Rc, or 1 when Rc was 0
    // and the final save failed (said on stderr).
    int Finish(int Rc);

    // "<Program>: Text" on stderr, one line.
    void Say(const QString& Text) const;

private:
    static void say(const QString& Program, const QString& Text);
    friend void EndArmedStart();
    void endFromWithin();
    void endAfterPrompts();

    QString program;
    bool quitRequested = false;
    bool hooksInstalled = false;
    std::function<void(const QString&)> savedShowMessage;   // the hooks before ours come back
    std::function<void(unsigned, unsigned)> savedBeep;
    std::unique_ptr<SignalQuit> quit;
    QPointer<QObject> promptCloser;   // installed once a quit signal came
    QElapsedTimer unwinding;
    bool unwindPending = false;
    std::unique_ptr<Registry::HiveFile> hiveFile;
    std::function<void()> saveOnLoss;
};
