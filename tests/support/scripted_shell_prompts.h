#pragma once

// Answers the shell's questions (message boxes, text, folders, file names) from a script and
// keeps every question and notice, installed for as long as it lives.

#include "widgets/shell_prompts.h"

#include <QStringList>

#include <deque>

namespace TestSupport {

class TScriptedShellPrompts : public TShellPrompts
{
public:
    TScriptedShellPrompts() { InstallPrompts(this); }
    ~TScriptedShellPrompts() override { InstallPrompts(nullptr); }
    TScriptedShellPrompts(const TScriptedShellPrompts&) = delete;
    TScriptedShellPrompts& operator=(const TScriptedShellPrompts&) = delete;

    bool Ask(QWidget*, const QString& Text, TKind) override
    {
        asked << Text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(QWidget*, const QString& Text, TKind) override { told << Text; }
    bool AskText(QWidget*, const QString&, const QString& Prompt, QString& Value) override
    {
        asked << Prompt;
        if (texts.empty())
            return false;
        Value = texts.front();
        texts.pop_front();
        return true;
    }
    bool AskFolder(QWidget*, const QString& Title, QString& Folder) override
    {
        asked << Title;
        if (folders.empty())
            return false;
        Folder = folders.front();
        folders.pop_front();
        return true;
    }
    bool AskFileName(QWidget*, TFileMode, const QString& Title, const QString& Filter, const QString&,
                     QString& FileName) override
    {
        asked << Title;
        filters << Filter;
        offered << FileName;
        if (fileNames.empty())
            return false;
        FileName = fileNames.front();
        fileNames.pop_front();
        return true;
    }

    std::deque<bool> answers;
    std::deque<QString> texts;       // none left: the input is cancelled
    std::deque<QString> folders;
    std::deque<QString> fileNames;   // none left: the file dialog is cancelled
    QStringList asked;
    QStringList told;
    QStringList filters;             // of each file dialog
    QStringList offered;             // the folder or name each file dialog started from
};

} // namespace TestSupport
