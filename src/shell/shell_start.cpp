#include "shell/shell_start.h"

#include "links/basic_server_socket.h"
#include "links/link_hooks.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"
#include "platform/signal_quit.h"
#include "shell/main_window_host.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The lost-display ending of the armed start-up, once.
void EndArmedStart();

namespace {

// The start-up whose lost-display ending is armed: the message handler and the exit handler are
// plain functions, and each may fire once.
std::atomic<TShellStart*> armedStart{nullptr};
QtMessageHandler previousHandler = nullptr;

// While the program quits: how often the quit looks whether the prompts' loops are left, and how
// long it waits for a loop that is no prompt's before it ends every loop.
constexpr int UnwindLookMs = 20;
constexpr int UnwindPatienceMs = 4000;

// A dialog or menu shown while the program quits is turned down as soon as its loop runs, so
// code that opens one after another gets its answer "no" from each at once.
class TPromptCloser : public QObject
{
public:
    using QObject::QObject;

    // Every dialog turned down and every popup closed.
    static void CloseAll()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
        for (int n = 0; n < 64; ++n) {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                break;
            popup->close();
        }
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show) {
            if (auto* d = qobject_cast<QDialog*>(Watched))
                QMetaObject::invokeMethod(d, &QDialog::reject, Qt::QueuedConnection);
            else if (auto* m = qobject_cast<QMenu*>(Watched))
                QMetaObject::invokeMethod(m, &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousHandler)
        previousHandler(type, context, text);
    // The platform plugins' last word before they call exit().
    if (type != QtDebugMsg && type != QtInfoMsg && text.contains(QLatin1String("connection broke")))
        EndArmedStart();
}

} // namespace

void EndArmedStart()
{
    if (TShellStart* start = armedStart.exchange(nullptr))
        start->endFromWithin();
}

TShellStart::TShellStart(const QString& Program) : program(Program)
{
    quit = std::make_unique<SignalQuit>();
    quit->OnSignal = [this](int) {
        quitRequested = true;
        if (!promptCloser) {
            promptCloser = new TPromptCloser(quit.get());
            qApp->installEventFilter(promptCloser);
        }
        if (unwindPending) {
            TPromptCloser::CloseAll();
            return;
        }
        unwinding.start();
        endAfterPrompts();
    };
}

// The window closes (and its panes go) only once every prompt's loop is left: the code after a
// prompt's exec() then finishes on a whole console, never on one half taken down.
void TShellStart::endAfterPrompts()
{
    TPromptCloser::CloseAll();
    const bool nested = QThread::currentThread()->loopLevel() > 1;
    unwindPending = nested && !unwinding.hasExpired(UnwindPatienceMs);
    if (unwindPending) {
        QTimer::singleShot(UnwindLookMs, quit.get(), [this] { endAfterPrompts(); });
        return;
    }
    if (nested) {
        // A loop that is no prompt's: every loop ends, and the windows go as main unwinds.
        Say(QStringLiteral("a wait did not end on the quit request: ending every wait"));
        QCoreApplication::quit();
    } else if (QWidget* window = MainWindowDialogParent(); window && window->isVisible()) {
        window->close();
    } else {
        QCoreApplication::quit();   // ends a wait before the window, too
    }
}

TShellStart::~TShellStart()
{
    Disarm();
    if (hooksInstalled) {
        LinkHooks().ShowMessage = std::move(savedShowMessage);
        LinkHooks().Beep = std::move(savedBeep);
    }
    // The hive's destructor makes the final save.
    hiveFile.reset();
    if (promptCloser)
        qApp->removeEventFilter(promptCloser);
    quit.reset();
}

bool TShellStart::CheckDisplay(const QString& Program)
{
    if (!HasDisplay()) {
        TShellStart::say(Program, QStringLiteral("no display (DISPLAY and WAYLAND_DISPLAY are unset); on a "
                                                 "machine without a screen run it under xvfb-run"));
        return false;
    }
    RaiseDescriptorLimit();
    return true;
}

bool TShellStart::OpenHive(const QString& Path)
{
    hiveFile = std::make_unique<Registry::HiveFile>(Registry::hive());
    if (hiveFile->open(Path))
        return true;
    Say(hiveFile->statusText());
    return false;
}

void TShellStart::InstallLinkHooks()
{
    if (!hooksInstalled) {
        savedShowMessage = LinkHooks().ShowMessage;
        savedBeep = LinkHooks().Beep;
        hooksInstalled = true;
    }
    LinkHooks().ShowMessage = [this](const QString& text) {
        if (quitRequested)
            Say(text);
        else
            QMessageBox::warning(MainWindowDialogParent(), QGuiApplication::applicationDisplayName(), text);
    };
    LinkHooks().Beep = [](unsigned, unsigned) { QApplication::beep(); };
}

void TShellStart::ArmLostDisplay(std::function<void()> SaveWithoutClosing)
{
    saveOnLoss = std::move(SaveWithoutClosing);
    // One handler for the process: a second would pass every message to the first and back.
    static const bool installed = [] {
        previousHandler = qInstallMessageHandler(onQtMessage);
        return true;
    }();
    (void)installed;
    armedStart = this;
}

void TShellStart::Disarm()
{
    TShellStart* self = this;
    armedStart.compare_exchange_strong(self, nullptr);
}

void TShellStart::endFromWithin()
{
    quitRequested = true;
    Say(QStringLiteral("the display connection is gone (display lost): saving the settings and ending"));
    std::fflush(stderr);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        if (saveOnLoss)
            saveOnLoss();
        if (hiveFile && !hiveFile->close())
            Say(hiveFile->statusText());
    }
    std::fflush(nullptr);
    std::_Exit(1);
}

void TShellStart::FollowHiveStatus(QObject* Context, std::function<void(const QString& Text)> Show)
{
    if (!hiveFile || !Show)
        return;
    QObject::connect(hiveFile.get(), &Registry::HiveFile::statusChanged, Context, Show);
    if (!hiveFile->statusText().isEmpty())
        Show(hiveFile->statusText());
}

int TShellStart::Run(QWidget& Window)
{
    if (quitRequested)
        return 0;
    Window.show();
    // Registered last, so it runs before the destructors of what is in use by now.
    static const bool registered = [] {
        std::atexit(EndArmedStart);
        return true;
    }();
    (void)registered;
    return QApplication::exec();
}

int TShellStart::Finish(int Rc)
{
    Disarm();
    if (hiveFile && !hiveFile->close()) {
        Say(hiveFile->statusText());
        return Rc != 0 ? Rc : 1;
    }
    return Rc;
}

void TShellStart::Say(const QString& Text) const
{
    say(program, Text);
}

void TShellStart::say(const QString& Program, const QString& Text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(Program), qPrintable(Text));
}
