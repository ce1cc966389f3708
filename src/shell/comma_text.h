#pragma once

// Comma text as the settings keep lists in it ("CmdLine", layout strings): items separated by
// commas; characters 1..32 around an item are skipped and also end an unquoted item; an item
// that begins with a double quote runs to the matching closing quote, a doubled quote inside
// standing for one; a comma at the very end gives a last empty item.

#include <QString>
#include <QStringList>

// Unbalanced (optional) is set when a quoted item has no closing quote; the item then runs to
// the end of the text.
QStringList SplitCommaText(const QString& Text, bool* Unbalanced = nullptr);
