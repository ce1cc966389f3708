#pragma once

// The questions and notices the shell puts to the operator, behind one interface so tests can
// answer them. The default asks with message boxes and dialogs.

#include <QPointer>
#include <QString>

class QWidget;

class TShellPrompts
{
public:
    enum TKind { pkWarning, pkConfirmation, pkInformation, pkError };

    virtual ~TShellPrompts() = default;
    // A Yes/No question; true for Yes.
    virtual bool Ask(QWidget* Parent, const QString& Text, TKind Kind) = 0;
    // A notice with OK.
    virtual void Tell(QWidget* Parent, const QString& Text, TKind Kind) = 0;
    // A line of text; false when cancelled.
    virtual bool AskText(QWidget* Parent, const QString& Title, const QString& Prompt, QString& Value) = 0;
    // A folder; false when cancelled.
    virtual bool AskFolder(QWidget* Parent, const QString& Title, QString& Folder) = 0;
    // A file to open (it must exist) or to save to (asking before an existing one is replaced).
    // FileName holds the proposed folder or path and gets the choice; Filter as "Profiles (*.BP3)",
    // Suffix the extension added to a name typed without one. False when cancelled; prompts
    // that ask no file names cancel.
    enum TFileMode { fmOpen, fmSave };
    virtual bool AskFileName(QWidget* Parent, TFileMode Mode, const QString& Title, const QString& Filter,
                             const QString& Suffix, QString& FileName);
    // The same for a parent that a controller holds: the widget is resolved here, so a unit
    // without the widget header can ask.
    bool AskFileName(const QPointer<QWidget>& Parent, TFileMode Mode, const QString& Title, const QString& Filter,
                     const QString& Suffix, QString& FileName);
};

// The prompts in use (message boxes unless replaced); Install(nullptr) restores them.
TShellPrompts& Prompts();
void InstallPrompts(TShellPrompts* Prompts);
