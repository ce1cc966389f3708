#include "shell/command_line.h"

#include "core/sys_utils.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

namespace {

Q_LOGGING_CATEGORY(lcCmdLine, "velkor.shell.cmdline", QtWarningMsg)

bool isLogName(const QString& s)
{
    return s.endsWith(QLatin1String(".V4LOG"), Qt::CaseInsensitive);
}

// "-S", "-P" or "-R" as written: only capitals keep an option from being taken as parameters.
bool isCapitalOption(const QString& s)
{
    return s.size() >= 2 && s[0] == u'-' && (s[1] == u'S' || s[1] == u'P' || s[1] == u'R');
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& Items, const TNamePredicate& AppExists,
                              const TNamePredicate& FileExists)
{
    const auto fileExists = [&](const QString& s) {
        return FileExists ? FileExists(s) : QFileInfo(s).isFile();
    };
    const auto appExists = [&](const QString& s) { return AppExists && AppExists(s); };

    TCommandLine c;
    for (qsizetype i = 0; i < Items.size(); ++i) {
        const QString& item = Items[i];
        if (item.isEmpty())
            continue;
        if (item[0] == u'-') {
            for (QChar ch : item.mid(1).toUpper()) {
                if (ch == u'S') {
                    c.ServiceMode = true;
                    c.AppMenuVisible = true;
                } else if (ch == u'P') {
                    c.NoServer = true;
                } else if (ch == u'R') {
                    c.NoRemote = true;
                }
            }
        } else if (item[0] == u'+') {
            TStartProgram p{item.mid(1), QString()};
            if (i + 1 < Items.size()) {
                const QString& next = Items[i + 1];
                if (!next.startsWith(u'+') && !isCapitalOption(next) && !isLogName(next) && !appExists(next)) {
                    p.Params = next;
                    ++i;
                }
            }
            c.Programs.push_back(p);
        } else if (appExists(item)) {
            c.CmdLineApp = item;
            c.AppMenuVisible = false;
        } else if (QFileInfo(item).suffix().toUpper() == QLatin1String("V4LOG") && fileExists(item)) {
            c.ReplayFileName = item;
        } else {
            qCDebug(lcCmdLine) << "ignored" << item;
        }
    }
    return c;
}

QStringList ReadCommandLine(const QString& CmdLineSetting, const QStringList& Args)
{
    return SplitCommaText(CmdLineSetting) + Args;
}

bool StartProgram(const TStartProgram& Program)
{
    if (Program.Program.isEmpty())
        return false;
    const bool ok = QProcess::startDetached(Program.Program, QProcess::splitCommand(Program.Params));
    if (!ok)
        qCDebug(lcCmdLine) << "cannot start" << Program.Program;
    return ok;
}
