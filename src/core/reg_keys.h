#pragma once

// Handles of the registry's root keys and the text rules of key paths, shared by the registry
// control and the REGEDIT4 files.

#include <QString>

#include <cstdint>

namespace Registry {
enum class Root : int;
}

// Handle of a root key; 0 is no key. The values are the system's predefined ones.
enum HKEY : uint32_t {
    HKEY_NONE = 0,
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
    HKEY_CURRENT_CONFIG = 0x80000005u,
    HKEY_DYN_DATA = 0x80000006u,
};

QString RootKeyName(HKEY Key);               // "HKEY_CURRENT_USER" ...; empty for any other
HKEY RootKeyFromName(const QString& Name);   // exact, case-sensitive; HKEY_NONE for any other
bool HiveRootOf(HKEY Key, Registry::Root* Out);   // the in-memory tree's root of a handle

QString TrimBlanks(const QString& S);              // without leading and trailing chars up to " "
bool IsBlank(const QString& S);                    // trimmed text is empty
bool IsAbsoluteKey(const QString& S);              // trimmed text begins with "\"
bool IsRelativeKey(const QString& S);              // text does not begin with "\"
// Names a key of its own: not empty once trimmed, and not a folder ending in "\" or "/" (an
// empty key would read the last key used; "Heads\" alone names no head).
bool IsUsableKey(const QString& S);
QString AddTrailingBackslash(const QString& S);    // trimmed, one "\" added when missing
QString StripTrailingBackslash(const QString& S);  // trimmed, one trailing "\" removed
QString EscapeBackslashes(const QString& S);       // every "\" doubled
