#include "core/reg_keys.h"

#include "platform/reg_tree.h"

namespace {

struct RegKeysRootEntry
{
    HKEY key;
    Registry::Root root;
};

constexpr RegKeysRootEntry regKeysRootTable[] = {
    {HKEY_CLASSES_ROOT, Registry::Root::ClassesRoot},
    {HKEY_CURRENT_USER, Registry::Root::CurrentUser},
    {HKEY_LOCAL_MACHINE, Registry::Root::LocalMachine},
    {HKEY_USERS, Registry::Root::Users},
    {HKEY_CURRENT_CONFIG, Registry::Root::CurrentConfig},
    {HKEY_DYN_DATA, Registry::Root::DynData},
};

// Blanks are every character up to ' ', as the settings texts have always been trimmed.
bool regKeysBlankChar(QChar c) { return c.unicode() <= ' '; }

} // namespace

QString RootKeyName(HKEY Key)
{
    Registry::Root r;
    return HiveRootOf(Key, &r) ? QString::fromLatin1(Registry::rootName(r)) : QString();
}

HKEY RootKeyFromName(const QString& Name)
{
    Registry::Root r;
    if (!Registry::rootFromName(Name, &r))
        return HKEY_NONE;
    for (const RegKeysRootEntry& e : regKeysRootTable)
        if (e.root == r)
            return e.key;
    return HKEY_NONE;
}

bool HiveRootOf(HKEY Key, Registry::Root* Out)
{
    for (const RegKeysRootEntry& e : regKeysRootTable) {
        if (e.key == Key) {
            if (Out)
                *Out = e.root;
            return true;
        }
    }
    return false;
}

QString TrimBlanks(const QString& S)
{
    qsizetype b = 0;
    qsizetype e = S.size();
    while (b < e && regKeysBlankChar(S[b]))
        ++b;
    while (e > b && regKeysBlankChar(S[e - 1]))
        --e;
    return S.mid(b, e - b);
}

bool IsBlank(const QString& S)
{
    return TrimBlanks(S).isEmpty();
}

bool IsAbsoluteKey(const QString& S)
{
    return TrimBlanks(S).startsWith(QLatin1Char('\\'));
}

bool IsRelativeKey(const QString& S)
{
    return !S.startsWith(QLatin1Char('\\'));
}

bool IsUsableKey(const QString& S)
{
    return !S.trimmed().isEmpty() && !S.endsWith(QLatin1Char('\\')) && !S.endsWith(QLatin1Char('/'));
}

QString AddTrailingBackslash(const QString& S)
{
    QString t = TrimBlanks(S);
    if (!t.endsWith(QLatin1Char('\\')))
        t += QLatin1Char('\\');
    return t;
}

QString StripTrailingBackslash(const QString& S)
{
    QString t = TrimBlanks(S);
    if (t.endsWith(QLatin1Char('\\')))
        t.chop(1);
    return t;
}

QString EscapeBackslashes(const QString& S)
{
    QString t = S;
    return t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}
