// Hive files at the edges of what a settings file may hold: many deleted values, long key names,
// long and deep key paths, and trees whose text would outgrow the file limit.

#include "support/hive_test_util.h"

#include "platform/hive_codec.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace Registry;
using namespace HiveTest;

namespace {

const QString LimTestKey = QStringLiteral("Software\\Brantel\\Test");

// n values, then four in five deleted, oldest first, then two deleted names set again.
QByteArray limDeletionFile(int n)
{
    QByteArray out("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Test]\r\n");
    for (int i = 0; i < n; ++i)
        out += "\"v" + QByteArray::number(i) + "\"=dword:" + QByteArray::number(i, 16).rightJustified(8, '0')
               + "\r\n";
    for (int i = 0; i < n; ++i)
        if (i % 5 != 0)
            out += "\"v" + QByteArray::number(i) + "\"=-\r\n";
    out += "\"V1\"=dword:00000001\r\n\"v0\"=-\r\n\"v0\"=\"again\"\r\n";
    return out;
}

QStringList limSurvivors(int n)
{
    QStringList out;
    for (int i = 5; i < n; i += 5)
        out.append(QStringLiteral("v%1").arg(i));
    out << QStringLiteral("V1") << QStringLiteral("v0");
    return out;
}

// count names of the given length, "\"-joined, each starting with tag and its level.
QString limChain(int count, int length, const QString& tag = QString())
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append((tag + QString::number(i)).leftJustified(length, QLatin1Char('n')));
    return parts.join(QLatin1Char('\\'));
}

QByteArray limHeader(const QString& path)
{
    return "\r\n[HKEY_CURRENT_USER\\" + path.toLatin1() + "]\r\n";
}

} // namespace

// Opening applies every deletion at once; the moves that keep the values in order grow with the
// values, not with their square, and the order callers and the saved file see is unchanged.
TEST(HiveLimits, DeletingManyValuesCostsTheirNumberAndKeepsTheOrder)
{
    for (int n : {2000, 8000}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
        ASSERT_TRUE(writeBytes(path, limDeletionFile(n)));

        RegHive h;
        Registry::HiveFile file(h);
        ASSERT_TRUE(file.open(path));
        ASSERT_EQ(file.mode(), Registry::HiveFile::Mode::Saving) << qPrintable(file.statusText());
        EXPECT_LE(h.valueMoveCount(), quint64(4 * n)) << n << " values";

        RegKey* k = h.openKey(Root::CurrentUser, LimTestKey, false);
        ASSERT_NE(k, nullptr);
        QStringList expected = limSurvivors(n);
        EXPECT_EQ(k->valueNames(), expected) << n;
        EXPECT_EQ(k->value(QStringLiteral("V10"))->toDword(), 10u);
        EXPECT_EQ(k->value(QStringLiteral("v0"))->toText(), QStringLiteral("again"));
        EXPECT_EQ(k->value(QStringLiteral("v3")), nullptr);

        k->setValue(QStringLiteral("Tick"), REG_DWORD, RegValue::dwordData(1));
        expected << QStringLiteral("Tick");
        ASSERT_TRUE(file.saveNow()) << qPrintable(file.statusText());
        ASSERT_TRUE(file.close());

        RegHive back;
        Registry::HiveFile again(back);
        ASSERT_TRUE(again.open(path));
        ASSERT_EQ(again.mode(), Registry::HiveFile::Mode::Saving) << qPrintable(again.statusText());
        EXPECT_EQ(back.openKey(Root::CurrentUser, LimTestKey, false)->valueNames(), expected) << n;
    }
}

// A value set and deleted over and over: lookups and the order of the others hold throughout.
TEST(HiveLimits, ValueSetAndDeletedOverAndOverKeepsLookupsAndOrder)
{
    RegHive h;
    RegKey* k = h.openKey(Root::CurrentUser, LimTestKey, true);
    k->setValue(QStringLiteral("first"), REG_DWORD, RegValue::dwordData(1));
    for (int i = 0; i < 1000; ++i) {
        k->setValue(QStringLiteral("Twice"), REG_DWORD, RegValue::dwordData(uint32_t(i)));
        ASSERT_TRUE(k->deleteValue(QStringLiteral("twice")));
        ASSERT_FALSE(k->deleteValue(QStringLiteral("twice")));
        ASSERT_EQ(k->value(QStringLiteral("FIRST"))->toDword(), 1u);
    }
    k->setValue(QStringLiteral("last"), REG_DWORD, RegValue::dwordData(2));
    EXPECT_EQ(k->valueNames(), (QStringList{"first", "last"}));
    EXPECT_EQ(k->values().size(), 2u);
    EXPECT_EQ(k->value(QStringLiteral("LAST"))->toDword(), 2u);
}

// Names and paths right at the limits read, write back and read again unchanged.
TEST(HiveLimits, NamesAndPathsAtTheLimitsReadAndWriteBack)
{
    const QString longest = QString(255, QLatin1Char('x'));
    const struct
    {
        const char* what;
        QString path;
    } cases[] = {
        {"name of 255 characters", QStringLiteral("Software\\") + longest},
        {"path of 4096 characters", limChain(15, 255) + QLatin1Char('\\') + QString(200, QLatin1Char('w'))
                                        + QLatin1Char('\\') + QString(55, QLatin1Char('z'))},
        {"512 levels", limChain(512, 1)},
    };
    ASSERT_EQ(cases[1].path.size(), 4096);
    for (const auto& c : cases) {
        const QByteArray text = "REGEDIT4\r\n" + limHeader(c.path) + "\"v\"=dword:00000007\r\n";
        RegHive h;
        HiveError err;
        ASSERT_TRUE(HiveCodec::read(text, h, &err)) << c.what << ": " << qPrintable(err.text());
        QString why;
        const QByteArray saved = HiveCodec::write(h, &why);
        ASSERT_FALSE(saved.isEmpty()) << c.what << ": " << qPrintable(why);
        RegHive back;
        ASSERT_TRUE(HiveCodec::read(saved, back, &err)) << c.what << ": " << qPrintable(err.text());
        const RegValue* v = value(back, c.path, QStringLiteral("v"));
        ASSERT_NE(v, nullptr) << c.what;
        EXPECT_EQ(v->toDword(), 7u) << c.what;
    }
}

// Eight chains of 512 nested keys with names of 255 characters: a file of about 1 MB whose
// every key would be written back with its whole path. It is refused at the first key whose path
// is too long, naming it, and kept aside; what the program saves next is its own small file.
TEST(HiveLimits, DeepChainsOfLongNamesAreRefusedNamingTheKey)
{
    QByteArray text("REGEDIT4\r\n");
    for (int chain = 0; chain < 8; ++chain)
        text += limHeader(limChain(512, 255, QStringLiteral("C%1_").arg(chain)));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
    ASSERT_TRUE(writeBytes(path, text));

    RegHive h;
    Registry::HiveFile file(h);
    ASSERT_TRUE(file.open(path));
    ASSERT_FALSE(file.corruptPath().isEmpty()) << qPrintable(file.statusText());
    EXPECT_TRUE(isEmpty(h));
    EXPECT_EQ(file.loadError().line, 3);
    const QString status = file.statusText();
    EXPECT_TRUE(status.contains(QLatin1String("key path of 131071 characters, more than 4096")))
        << qPrintable(status);
    EXPECT_TRUE(status.contains(QLatin1String("HKEY_CURRENT_USER\\C0_0nnnn"))) << qPrintable(status);
    EXPECT_LT(status.size(), 1000);
    EXPECT_EQ(readBytes(file.corruptPath()), text);

    h.openKey(Root::CurrentUser, QStringLiteral("After"), true);
    ASSERT_TRUE(file.saveNow()) << qPrintable(file.statusText());
    EXPECT_LT(QFile(path).size(), 1000);
}

// Read in whole, a file can make more text than the limit allows when many keys are only named by
// the path of one deep key: it is refused on open, so no save writes what the next open refuses.
TEST(HiveLimits, FileThatWouldWriteBackOverTheLimitIsRefusedOnOpen)
{
    const QString deep = QStringLiteral("Software\\Deep\\") + limChain(300, 10);
    const QByteArray text = "REGEDIT4\r\n" + limHeader(LimTestKey) + "\"Keep\"=\"old\"\r\n" + limHeader(deep);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
    ASSERT_TRUE(writeBytes(path, text));
    ASSERT_LT(text.size(), 4000);

    RegHive h;
    Registry::HiveFile file(h);
    file.setMaxFileBytes(64 * 1024);
    ASSERT_TRUE(file.open(path));
    ASSERT_FALSE(file.corruptPath().isEmpty()) << qPrintable(file.statusText());
    EXPECT_TRUE(isEmpty(h));
    const QString status = file.statusText();
    EXPECT_TRUE(status.contains(QLatin1String("65536 bytes"))) << qPrintable(status);
    EXPECT_TRUE(status.contains(QLatin1String("HKEY_CURRENT_USER\\Software\\Deep\\0nnnnnnnnn")))
        << qPrintable(status);
    EXPECT_EQ(readBytes(file.corruptPath()), text);
}

// Keys made by the program that the next open would refuse: the save fails with a status that
// names the key, the file on disk stays as it was and opens again; without the key, saves go on.
TEST(HiveLimits, SaveTheNextOpenWouldRefuseFailsAndKeepsTheFile)
{
    const struct
    {
        const char* what;
        QString oddPath;   // below Software\Odd
        qint64 limit;      // 0: the default
        const char* reason;
        const char* names;   // part of the key as the status shows it
    } cases[] = {
        {"key name of 256 characters", QString(256, QLatin1Char('n')), 0, "key name of 256 characters",
         "HKEY_CURRENT_USER\\Software\\Odd"},
        {"key path over 4096 characters", limChain(17, 255), 0, "more than 4096",
         "HKEY_CURRENT_USER\\Software\\Odd\\0nnn"},
        {"key 513 levels deep", limChain(511, 1), 0, "more than 512 levels",
         "HKEY_CURRENT_USER\\Software\\Odd\\0\\1\\2"},
        {"text over the file limit", limChain(300, 10), 64 * 1024, "65536 bytes",
         "HKEY_CURRENT_USER\\Software\\Odd\\0nnnnnnnnn"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
        RegHive h;
        Registry::HiveFile file(h);
        if (c.limit)
            file.setMaxFileBytes(c.limit);
        ASSERT_TRUE(file.open(path));
        RegKey* k = h.openKey(Root::CurrentUser, LimTestKey, true);
        k->setValue(QStringLiteral("Keep"), REG_SZ, RegValue::textData(QStringLiteral("old")));
        ASSERT_TRUE(file.saveNow()) << c.what;
        const QByteArray before = readBytes(path);

        h.openKey(Root::CurrentUser, QStringLiteral("Software\\Odd\\") + c.oddPath, true);
        k->setValue(QStringLiteral("Keep"), REG_SZ, RegValue::textData(QStringLiteral("new")));
        EXPECT_FALSE(file.saveNow()) << c.what;
        const QString status = file.statusText();
        EXPECT_TRUE(status.contains(QLatin1String("Cannot save"))) << c.what << ": " << qPrintable(status);
        EXPECT_TRUE(status.contains(QLatin1String(c.reason))) << c.what << ": " << qPrintable(status);
        EXPECT_TRUE(status.contains(QLatin1String(c.names))) << c.what << ": " << qPrintable(status);
        EXPECT_LT(status.size(), 1000) << c.what;
        EXPECT_EQ(readBytes(path), before) << c.what;
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".tmp"))) << c.what;
        EXPECT_FALSE(file.close()) << c.what;
        EXPECT_EQ(readBytes(path), before) << c.what;

        {
            RegHive next;
            Registry::HiveFile reopened(next);
            if (c.limit)
                reopened.setMaxFileBytes(c.limit);
            ASSERT_TRUE(reopened.open(path));
            EXPECT_EQ(reopened.mode(), Registry::HiveFile::Mode::Saving) << c.what;
            EXPECT_TRUE(reopened.corruptPath().isEmpty())
                << c.what << ": " << qPrintable(reopened.statusText());
            EXPECT_EQ(text(next, LimTestKey, QStringLiteral("Keep")), QStringLiteral("old")) << c.what;
        }

        // Once the key is gone the program's changes are saved again.
        ASSERT_TRUE(file.open(path));
        h.openKey(Root::CurrentUser, QStringLiteral("Software\\Odd\\") + c.oddPath, true);
        EXPECT_FALSE(file.saveNow()) << c.what;
        ASSERT_TRUE(h.deleteKey(Root::CurrentUser, QStringLiteral("Software\\Odd")));
        h.openKey(Root::CurrentUser, LimTestKey, true)
            ->setValue(QStringLiteral("Keep"), REG_SZ, RegValue::textData(QStringLiteral("newer")));
        EXPECT_TRUE(file.saveNow()) << c.what << ": " << qPrintable(file.statusText());
        RegHive back;
        ASSERT_TRUE(HiveCodec::read(readBytes(path), back)) << c.what;
        EXPECT_EQ(text(back, LimTestKey, QStringLiteral("Keep")), QStringLiteral("newer")) << c.what;
    }
}
