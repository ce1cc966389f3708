#pragma once

// Installs link hooks that record what the links ask of the user interface (message boxes,
// beeps, the port dialogs) for the lifetime of the capture; the earlier hooks come back after.

#include "links/link_hooks.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace TestSupport {

class LinkHookCapture
{
public:
    LinkHookCapture() : saved(LinkHooks())
    {
        LinkHooks().ShowMessage = [this](const QString& text) { messages << text; };
        LinkHooks().Beep = [this](unsigned hz, unsigned ms) { beeps.emplace_back(hz, ms); };
        LinkHooks().ShowSetupDialog = [this](TDcComPort* port) { return setupDialog ? setupDialog(port) : false; };
        LinkHooks().ShowComDiagnostic = [this](TDcComPort* port) { diagnostics.push_back(port); };
    }
    ~LinkHookCapture() { LinkHooks() = saved; }
    LinkHookCapture(const LinkHookCapture&) = delete;
    LinkHookCapture& operator=(const LinkHookCapture&) = delete;

    QStringList messages;
    std::vector<std::pair<unsigned, unsigned>> beeps;
    std::vector<TDcComPort*> diagnostics;
    std::function<bool(TDcComPort*)> setupDialog;   // what the "dialog" does; none: Cancel

private:
    TLinkHooks saved;
};

} // namespace TestSupport
