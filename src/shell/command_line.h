#pragma once

// The console's command line: the comma text of the "CmdLine" setting followed by the real
// arguments (or a later start's arguments alone), read item by item:
//   "-" and letters   S service mode (Applications menu always shown), P no command server,
//                     R no remote connects; other letters ignored, case ignored
//   "+" and a program started; the next item is its parameters unless it begins with "+",
//                     is "-" and a capital S, P or R, ends in ".V4LOG" (any case) or names an
//                     application
//   an application    opened instead of the current one (Applications menu hidden)
//   an existing ".V4LOG" file   replayed
// Anything else is ignored.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TStartProgram
{
    QString Program;
    QString Params;   // one item, split into arguments when started (no shell)
};

struct TCommandLine
{
    bool ServiceMode = false;        // "S" seen: switch service mode on
    bool NoServer = false;           // "P" seen
    bool NoRemote = false;           // "R" seen
    std::optional<bool> AppMenuVisible;   // the last of "S" (shown) and an application (hidden)
    QString CmdLineApp;              // the last application named
    QString ReplayFileName;          // the last log file named
    std::vector<TStartProgram> Programs;   // in order
};

using TNamePredicate = std::function<bool(const QString&)>;

// AppExists tells whether an application of that name exists; FileExists whether a file does
// (default: a regular file on disk).
TCommandLine ParseCommandLine(const QStringList& Items, const TNamePredicate& AppExists,
                              const TNamePredicate& FileExists = {});

// The items of the "CmdLine" comma text followed by Args.
QStringList ReadCommandLine(const QString& CmdLineSetting, const QStringList& Args);

// Starts a program named on the command line, detached and without a shell; Params are split
// into arguments the way a command line is (quotes group). False when it cannot be started.
bool StartProgram(const TStartProgram& Program);
