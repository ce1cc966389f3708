// The first console's listener for later starts, as any program of the same user can reach it:
// bytes arrive on the local socket in pieces, and a whole hand-over becomes a command line the
// console acts on. A connection is answered, dropped or left waiting, and never ends the console.
//
// Input: pieces of a 16-bit length and the bytes, as the socket hands them over.

#include "fuzz_support.h"
#include "shell/applicata.h"
#include "shell/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>

namespace {

// Events for the listener and the connection, until the connection ends or nothing moves.
void pump(QLocalSocket& client)
{
    for (int i = 0; i < 8 && client.state() != QLocalSocket::UnconnectedState; ++i) {
        QCoreApplication::processEvents();
        client.waitForReadyRead(0);
    }
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    static int delivered = 0;
    static TApplicata* first = [] {
        static QTemporaryDir runtime;   // the user's private runtime folder
        FUZZ_CHECK(runtime.isValid());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        auto* a = new TApplicata(new QObject);   // with an owner: it serves
        a->ProgramID = QStringLiteral("FUZZFUZZFZ");
        a->HivePath = QDir(runtime.path()).filePath(QStringLiteral("Velkor.reg"));
        a->OnParams = [](QObject*, const QStringList& params) {
            ++delivered;
            const TCommandLine c = ParseCommandLine(
                params, [](const QString& n) { return n == QLatin1String("Survey"); },
                [](const QString& n) { return n.endsWith(QLatin1String(".V4LOG"), Qt::CaseInsensitive); });
            FUZZ_CHECK(c.CmdLineApp.isEmpty() || c.CmdLineApp == QLatin1String("Survey"));
            FUZZ_CHECK(c.ReplayFileName.isEmpty() || c.ReplayFileName.endsWith(QLatin1String(".V4LOG"), Qt::CaseInsensitive));
        };
        a->OnParam = [](QObject*, const QString& param) {
            ++delivered;
            FUZZ_CHECK(!param.contains(u'\n'));
        };
        a->Loaded();
        FUZZ_CHECK(a->InstanceCount() == 1);
        return a;
    }();

    QLocalSocket client;
    client.connectToServer(first->ServerPath());
    FUZZ_CHECK(client.waitForConnected(1000));
    Fuzz::Input in(data, size);
    while (!in.empty() && client.state() == QLocalSocket::ConnectedState) {
        client.write(in.chunk().toByteArray());
        client.flush();
        pump(client);
    }
    // A hand-over is answered by one acknowledgement and nothing else.
    FUZZ_CHECK(client.bytesAvailable() <= 1);
    client.abort();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
