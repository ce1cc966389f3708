#pragma once

// Questions and notices that node operations put to the operator (programming confirmations,
// missing files, configuration warnings). Core has no widgets: the shell installs an
// implementation with message boxes, tests install a scripted one. Until one is installed,
// every question is declined and every notice goes to the log.

#include <QString>

class TCorePrompts
{
public:
    enum TKind { pkWarning, pkConfirmation, pkInformation, pkError };
    enum TButtons { pbOkCancel, pbYesNo };

    virtual ~TCorePrompts() = default;
    // True for OK or Yes.
    virtual bool Ask(const QString& Text, TKind Kind, TButtons Buttons) = 0;
    virtual void Tell(const QString& Text, const QString& Caption, TKind Kind) = 0;
};

TCorePrompts& CorePrompts();
void InstallCorePrompts(TCorePrompts* Prompts);   // nullptr restores the default
