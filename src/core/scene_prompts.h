#pragma once

// What the 3-D scene engine puts to the operator: a line on the status bar, a notice, the
// question for a scene file. The engine has no widgets: the shell installs the route through the
// main window and its prompts. Until one is installed, lines and notices go to the log and every
// question is declined.

#include <QString>

class TScenePrompts
{
public:
    virtual ~TScenePrompts() = default;
    virtual void ShowStatus(const QString& Text) = 0;
    virtual void Tell(const QString& Text) = 0;
    // A file to open; FileName holds the proposed folder or path and gets the choice. False when
    // cancelled.
    virtual bool AskOpenFile(const QString& Title, const QString& Filter, const QString& Suffix, QString& FileName) = 0;
};

TScenePrompts& ScenePrompts();
void InstallScenePrompts(TScenePrompts* Prompts);   // nullptr restores the default
