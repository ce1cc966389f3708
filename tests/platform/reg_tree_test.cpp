#include "platform/reg_tree.h"

#include <gtest/gtest.h>

using namespace Registry;

TEST(RegTree, NamesMatchCaseInsensitivelyAndKeepSpelling)
{
    RegHive h;
    RegKey* k = h.openKey(Root::CurrentUser, QStringLiteral("\\Software\\Brantel\\"), true);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(h.openKey(Root::CurrentUser, QStringLiteral("SOFTWARE\\brantel"), false), k);
    EXPECT_EQ(k->path(), QStringLiteral("Software\\Brantel"));
    k->setValue(QStringLiteral("Caption"), REG_SZ, RegValue::textData(QStringLiteral("one")));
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
    EXPECT_EQ(k->subKeyNames(), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    for (const char* n : {"z", "a", "m"})
        k->setValue(QString::fromLatin1(n), REG_DWORD, RegValue::dwordData(1));
    EXPECT_EQ(k->valueNames(), (QStringList{"z", "a", "m"}));
}
