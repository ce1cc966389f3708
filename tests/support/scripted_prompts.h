#pragma once

// Answers the node operations' questions from a script and keeps every question and notice,
// installed for as long as it lives.

#include "core/core_prompts.h"

#include <QStringList>

#include <deque>
#include <functional>

namespace TestSupport {

class TScriptedPrompts : public TCorePrompts
{
public:
    TScriptedPrompts() { InstallCorePrompts(this); }
    ~TScriptedPrompts() override { InstallCorePrompts(nullptr); }
    TScriptedPrompts(const TScriptedPrompts&) = delete;
    TScriptedPrompts& operator=(const TScriptedPrompts&) = delete;

    bool Ask(const QString& Text, TKind, TButtons Buttons) override
    {
        asked << Text;
        buttons.push_back(Buttons);
        if (onAsk)
            onAsk(Text);
        if (answers.empty())
            return answer;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const QString& Text, const QString& Caption, TKind) override
    {
        told << Text;
        captions << Caption;
    }

    bool answer = true;            // when the script has run out
    std::deque<bool> answers;      // the next answers, in order
    std::function<void(const QString&)> onAsk;   // runs while a question is open
    QStringList asked;
    std::vector<TButtons> buttons;
    QStringList told;
    QStringList captions;
};

} // namespace TestSupport
