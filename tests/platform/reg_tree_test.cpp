/*
 * Checks the registry tree's name rules. Key paths and value names match in any case but keep the
 * spelling they were first created with. Subkeys list in sorted order and values in creation
 * order. The folded-name value lookup must stay in step with deletes, overwrites and clear().
 */
#include "platform/reg_tree.h"

#include <gtest/gtest.h>

using namespace Registry;

TEST(RegTree, NamesMatchCaseInsensitivelyAndKeepSpelling)
{
    RegHive h;
    // Leading and trailing backslashes are dropped, so the stored path is "Software\\Brantel".
    // Opening with false in another case returns this same pointer rather than a new key.
    RegKey* k = h.openKey(Root::CurrentUser, QStringLiteral("\\Software\\Brantel\\"), true);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(h.openKey(Root::CurrentUser, QStringLiteral("SOFTWARE\\brantel"), false), k);
    EXPECT_EQ(k->path(), QStringLiteral("Software\\Brantel"));
    k->setValue(QStringLiteral("Caption"), REG_SZ, RegValue::textData(QStringLiteral("one")));
    // The second write replaces the data only: one entry remains, and it keeps the spelling
    // "Caption" from the first write.
    k->setValue(QStringLiteral("CAPTION"), REG_SZ, RegValue::textData(QStringLiteral("two")));
    ASSERT_EQ(k->values().size(), 1u);
    EXPECT_EQ(k->values()[0].name, QStringLiteral("Caption"));
    EXPECT_EQ(k->value(QStringLiteral("caption"))->toText(), QStringLiteral("two"));
}

TEST(RegTree, SubKeysSortedValuesInCreationOrder)
{
    RegHive h;
    RegKey* k = h.openKey(Root::CurrentUser, QStringLiteral("A"), true);
    for (const char* n : {"beta", "Alpha", "gamma", "Delta"})
        k->createSubKey(QString::fromLatin1(n));
    // The order ignores case: "Alpha" comes before "beta" and "Delta" before "gamma", which plain
    // code-point order would not give.
    EXPECT_EQ(k->subKeyNames(), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    for (const char* n : {"z", "a", "m"})
        k->setValue(QString::fromLatin1(n), REG_DWORD, RegValue::dwordData(1));
    // Values are not sorted: "z" stays first because it was set first.
    EXPECT_EQ(k->valueNames(), (QStringList{"z", "a", "m"}));
}

// Lookups go through an index by folded name; it must follow deletes and overwrites.
TEST(RegTree, ValueLookupFollowsDeletesAndOverwrites)
{
    RegHive h;
    RegKey* k = h.openKey(Root::CurrentUser, QStringLiteral("A"), true);
    for (int i = 0; i < 6; ++i)
        k->setValue(QStringLiteral("Name%1").arg(i), REG_DWORD, RegValue::dwordData(uint32_t(i)));
    EXPECT_TRUE(k->deleteValue(QStringLiteral("NAME1")));
    // The first delete already removed the entry and its index slot, so the same name in another
    // case finds nothing.
    EXPECT_FALSE(k->deleteValue(QStringLiteral("name1")));
    EXPECT_TRUE(k->deleteValue(QStringLiteral("name4")));
    EXPECT_EQ(k->valueNames(), (QStringList{"Name0", "Name2", "Name3", "Name5"}));
    for (int i : {0, 2, 3, 5})
        EXPECT_EQ(k->value(QStringLiteral("name%1").arg(i))->toDword(), uint32_t(i)) << i;
    EXPECT_EQ(k->value(QStringLiteral("Name1")), nullptr);

    // Overwriting an existing name keeps its place and first spelling even when the type changes.
    // A name deleted and set again goes to the end with its new spelling, "name1".
    k->setValue(QStringLiteral("NAME3"), REG_SZ, RegValue::textData(QStringLiteral("three")));
    k->setValue(QStringLiteral("name1"), REG_DWORD, RegValue::dwordData(11));
    EXPECT_EQ(k->valueNames(), (QStringList{"Name0", "Name2", "Name3", "Name5", "name1"}));
    EXPECT_EQ(k->value(QStringLiteral("name3"))->toText(), QStringLiteral("three"));
    EXPECT_EQ(k->value(QStringLiteral("Name1"))->toDword(), 11u);

    // clear() must empty the index as well; otherwise Name0 would still be found after it.
    k->clear();
    EXPECT_EQ(k->value(QStringLiteral("Name0")), nullptr);
    k->setValue(QStringLiteral("Name0"), REG_DWORD, RegValue::dwordData(7));
    EXPECT_EQ(k->value(QStringLiteral("name0"))->toDword(), 7u);
}
