#pragma once

// TApplicata: the application-wide settings of the program (title, icon, hint colour, help
// file, application events) and its single-instance rule. One console runs per user and hive:
// a later start finds the first through a local socket named from ProgramID, the user and the
// hive's path, hands it the command line ("PARAMS" or "PARAM" and the arguments, one per line,
// length-prefixed, acknowledged) and ends. The socket lives in the user's private runtime
// folder; a socket left by an instance that died is removed and taken over.
//
// The first instance listens from its first check on; hand-overs that arrive before a serving
// component (one with an owner) handles them wait for it.

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QWidget;

namespace ApplicataDefs {
Q_NAMESPACE
enum TParamPassing { ppSeparate, ppOneTurn };
Q_ENUM_NS(TParamPassing)
enum TFoundAction { faRestoreAndQuit, faRestore, faQuit, faNone };
Q_ENUM_NS(TFoundAction)
} // namespace ApplicataDefs

using ApplicataDefs::TFoundAction;
using ApplicataDefs::TParamPassing;
using enum ApplicataDefs::TFoundAction;
using enum ApplicataDefs::TParamPassing;

class TDuplicateError : public std::runtime_error
{
public:
    TDuplicateError() : std::runtime_error("You can have only one TApplicata component in a project") {}
};

class TApplicata : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Hint MEMBER Hint)
    Q_PROPERTY(QColor HintColor MEMBER HintColor)
    Q_PROPERTY(QString HelpFile MEMBER HelpFile)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(int AllowedInstances MEMBER AllowedInstances)
    Q_PROPERTY(QString ProgramID MEMBER ProgramID)
    Q_PROPERTY(int InstanceCount READ InstanceCount)
    Q_PROPERTY(ApplicataDefs::TParamPassing ParamPassing MEMBER ParamPassing)
    Q_PROPERTY(ApplicataDefs::TFoundAction FoundAction MEMBER FoundAction)

public:
    // Throws TDuplicateError while another component lives.
    explicit TApplicata(QObject* owner = nullptr);
    ~TApplicata() override;

    // Counts the instances; a later instance hands over and, by FoundAction, asks the first to
    // come to the front. A first instance listens (see above); a component with an owner serves.
    void Loaded();
    void ApplyToApplication();

    int InstanceCount() const { return instances; }
    // How the last hand-over went: sent and acknowledged, nothing to send, or no acknowledgement
    // within HandOverTimeout (the text then says why).
    enum THandOver { hoNone, hoAcknowledged, hoNoAnswer };
    THandOver HandOverResult() const { return handOver; }
    QString HandOverError() const { return handOverError; }

    // The socket name: ProgramID, the user and a hash of HivePath.
    QString ServerName() const;
    // The full path of the socket in the user's runtime folder.
    QString ServerPath() const;

    QString Hint;
    QColor HintColor{255, 255, 128};
    QString HelpFile;
    QString Title;
    QIcon Icon;
    int AllowedInstances = 1;
    QString ProgramID;   // ten random capitals A..X unless set
    TParamPassing ParamPassing = ppOneTurn;
    TFoundAction FoundAction = faRestoreAndQuit;

    QString HivePath;          // one instance per user and hive
    QStringList Arguments;     // handed over by a later instance (default: the program's own)
    int HandOverTimeout = 10000;

    std::function<void(QObject* Sender)> OnSecondInstance;
    std::function<void(QObject* Sender, const QStringList& Parameters)> OnParams;
    std::function<void(QObject* Sender, const QString& Parameter)> OnParam;
    std::function<void(QObject* Sender)> OnActivate;
    std::function<void(QObject* Sender)> OnDeactivate;
    std::function<void(QObject* Sender)> OnActiveControlChange;
    std::function<void(QObject* Sender)> OnActiveFormChange;

    // Stops the process's listener (tests, and a program that ends).
    static void StopServing();

private:
    friend class THandOverServer;
    void handOverTo(class QLocalSocket& socket);
    void executeMacro(const QStringList& lines);
    void restoreOwnerWindow();

    int instances = 1;
    THandOver handOver = hoNone;
    QString handOverError;
    QList<QMetaObject::Connection> appConnections;
};

// Start-up's check: a temporary component without owner with the console's title and identifier.
// True when this process may go on as the one instance; a later instance has handed its
// arguments over (Result, when given, tells how).
bool CheckSingleInstance(const QString& ProgramID, const QString& HivePath, const QStringList& Arguments,
                         TApplicata::THandOver* Result = nullptr, QString* Error = nullptr,
                         int TimeoutMs = 10000);
