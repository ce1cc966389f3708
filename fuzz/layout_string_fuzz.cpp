// An application's layout string as the settings hold it, edited by hand or brought from another
// console: a text is either refused with a reason or builds panes within the splitter's limits,
// and the text built back from those panes reads as the same panes.

#include "fuzz_support.h"
#include "shell/layout_string.h"

namespace {

// Pane keys that cannot be written back as they were read: with a separator, a quote or a
// parenthesis, or a character that stands in for a blank.
bool plainKeys(const TLayoutNode& node)
{
    for (const TLayoutPane& p : node.Panes) {
        for (QChar c : p.PaneKey)
            if (c.unicode() < u' ' || c == u',' || c == u'"' || c == u'(' || c == u')' || c.unicode() == 172)
                return false;
        if (p.Sub && !plainKeys(*p.Sub))
            return false;
    }
    return true;
}

void checkNode(const TLayoutNode& node, int depth)
{
    FUZZ_CHECK(depth <= MaxLayoutDepth);
    FUZZ_CHECK(!node.Panes.empty() && node.Panes.size() <= size_t(MaxSplitterPanes));
    FUZZ_CHECK(node.Percents.size() + 1 == node.Panes.size());
    FUZZ_CHECK(node.Orientation >= spHorzDown && node.Orientation <= spCross);
    for (int pct : node.Percents)
        FUZZ_CHECK(pct >= 0 && pct <= 100);
    for (const TLayoutPane& p : node.Panes)
        if (p.Sub)
            checkNode(*p.Sub, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TLayoutParse parsed = ParseLayout(text);
    if (parsed.Rejected()) {
        FUZZ_CHECK(!parsed.Tree);
        return 0;
    }
    if (!parsed.Tree)
        return 0;
    checkNode(*parsed.Tree, 1);
    if (!plainKeys(*parsed.Tree))
        return 0;
    const QString built = BuildLayout(*parsed.Tree);
    const TLayoutParse again = ParseLayout(built);
    FUZZ_CHECK(!again.Rejected() && again.Tree);
    FUZZ_CHECK(BuildLayout(*again.Tree) == built);
    return 0;
}
