#include "shell/layout_string.h"

#include "core/sys_utils.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcLayout, "velkor.shell.layout", QtWarningMsg)

constexpr char16_t BlankStandIn = 172;

int itemToInt(const QString& s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? v : 0;
}

// Parses one level (depth 1 = the outermost). Sets error and returns null on rejection.
std::unique_ptr<TLayoutNode> parseLevel(QString text, int depth, QString& error)
{
    if (depth > MaxLayoutDepth) {
        error = QStringLiteral("nesting deeper than %1").arg(MaxLayoutDepth);
        return nullptr;
    }
    text.replace(QChar(u' '), QChar(BlankStandIn));
    bool unbalanced = false;
    const QStringList items = SplitCommaText(text, &unbalanced);
    if (unbalanced) {
        error = QStringLiteral("unbalanced quote");
        return nullptr;
    }
    if (items.size() < 4)
        return nullptr;

    const int n = itemToInt(items[0]);
    if (n < 0 || n > MaxSplitterPanes) {
        error = QStringLiteral("pane count %1 outside 0..%2").arg(n).arg(MaxSplitterPanes);
        return nullptr;
    }
    if (n == 0)
        return nullptr;
    const int needed = 3 * n + 1;
    if (items.size() < needed) {
        error = QStringLiteral("%1 items where %2 panes need %3").arg(items.size()).arg(n).arg(needed);
        return nullptr;
    }

    auto node = std::make_unique<TLayoutNode>();
    int at = 1;
    node->Orientation = itemToInt(items[at++]);
    if (node->Orientation < spHorzDown || node->Orientation > spCross) {
        error = QStringLiteral("orientation %1 outside 0..4").arg(node->Orientation);
        return nullptr;
    }
    for (int i = 0; i < n - 1; ++i) {
        const int pct = itemToInt(items[at++]);
        if (pct < 0 || pct > 100) {
            error = QStringLiteral("percentage %1 outside 0..100").arg(pct);
            return nullptr;
        }
        node->Percents.push_back(pct);
    }
    node->Panes.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        QString key = items[at++];
        key.replace(QChar(BlankStandIn), QChar(u' '));
        qCDebug(lcLayout) << "pane key" << key;
        node->Panes[size_t(i)].PaneKey = key;
    }
    for (int i = 0; i < n; ++i) {
        QString sub = items[at++];
        if (sub.isEmpty())
            continue;
        if (!OuterParensToQuotes(sub)) {
            error = QStringLiteral("unbalanced parenthesis");
            return nullptr;
        }
        node->Panes[size_t(i)].Sub = parseLevel(sub, depth + 1, error);
        if (!error.isEmpty())
            return nullptr;
    }
    return node;
}

} // namespace

bool OuterParensToQuotes(QString& Text)
{
    int depth = 0;
    for (QChar& c : Text) {
        if (c == u'(') {
            if (depth++ == 0)
                c = u'"';
        } else if (c == u')') {
            if (depth == 0)
                return false;
            if (--depth == 0)
                c = u'"';
        }
    }
    return depth == 0;
}

TLayoutParse ParseLayout(const QString& Text)
{
    TLayoutParse result;
    result.Tree = parseLevel(Text, 1, result.Error);
    if (result.Rejected())
        result.Tree.reset();
    return result;
}

QString BuildLayout(const TLayoutNode& Node, bool Outermost)
{
    const int n = int(Node.Panes.size());
    QString s = QString::number(n) + u',' + QString::number(Node.Orientation) + u',';
    for (int i = 0; i < n - 1; ++i)
        s += QString::number(i < int(Node.Percents.size()) ? Node.Percents[size_t(i)] : 50) + u',';
    for (const TLayoutPane& p : Node.Panes)
        s += p.PaneKey + u',';
    for (const TLayoutPane& p : Node.Panes) {
        if (p.Sub) {
            const QString inner = BuildLayout(*p.Sub, false);
            s += Outermost ? u'"' + inner + u'"' : u'(' + inner + u')';
        }
        s += u',';
    }
    s.chop(1);
    return s;
}
