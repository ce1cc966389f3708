#include "links/link_hooks.h"

#include "links/links_log.h"

TLinkHooks& LinkHooks()
{
    static TLinkHooks hooks;
    return hooks;
}

void LinkMessage(const QString& Text)
{
    if (LinkHooks().ShowMessage)
        LinkHooks().ShowMessage(Text);
    else
        qCWarning(lcLinks).noquote() << Text;
}

void LinkBeep(unsigned FrequencyHz, unsigned DurationMs)
{
    if (LinkHooks().Beep)
        LinkHooks().Beep(FrequencyHz, DurationMs);
}
