#pragma once

// Firmware files for the programming and configuration tests: a temporary folder named as the
// firmware folder in a private settings store, images with an identity record, Intel-hex text.

#include "core/bin_files.h"
#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/head_records.h"
#include "core/program_image.h"
#include "core/registry_ctrl.h"
#include "platform/reg_tree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace FirmwareFixture {

// size bytes of a counting pattern with rec at the image kind's record place.
inline QByteArray makeImage(int size, int kind, const TVersionInfo& rec)
{
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + 3) & 0xFF);
    const int at = TProgramImage::RecordOffsetOf(kind, size);
    uint8_t r[HeadRec::VersionSize];
    rec.encode(r);
    std::copy_n(r, HeadRec::VersionSize, b.begin() + at);
    return b;
}

// One Intel-hex record with its checksum.
inline QByteArray hexRecord(uint8_t type, uint16_t address, const QByteArray& data)
{
    QByteArray raw;
    raw.append(char(data.size()));
    raw.append(char(address >> 8));
    raw.append(char(address & 0xFF));
    raw.append(char(type));
    raw.append(data);
    uint8_t sum = 0;
    for (const char c : std::as_const(raw))
        sum = uint8_t(sum + uint8_t(c));
    raw.append(char(uint8_t(-sum)));
    return ':' + raw.toHex().toUpper() + "\r\n";
}

inline QByteArray hexData(uint16_t address, const QByteArray& data) { return hexRecord(0x00, address, data); }
inline QByteArray hexUpper(uint16_t upper) { return hexRecord(0x04, 0, QByteArray::fromHex(QByteArray::number(upper, 16).rightJustified(4, '0'))); }
inline QByteArray hexFill(uint16_t fill) { return hexRecord(0xFF, 0, QByteArray::fromHex(QByteArray::number(fill, 16).rightJustified(4, '0'))); }
inline QByteArray hexEnd() { return hexRecord(0x01, 0, {}); }

inline QByteArray bytesFrom(int n, int first)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = char(first + i);
    return b;
}

inline uint16_t sum16(const QByteArray& b)
{
    uint16_t s = 0;
    for (const char c : b)
        s = uint16_t(s + uint8_t(c));
    return s;
}

// A firmware folder and the settings that name it and the files in it.
struct Files {
    QTemporaryDir dir;
    Registry::RegHive hive;
    TRegistryCtrl reg{nullptr, &hive};

    Files() { reg.WriteString(BinFiles::SystemKey, BinFiles::BinPathValue, dir.path()); }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return f.fileName();
    }
    void setSystem(const QString& value, const QString& name) { reg.WriteString(BinFiles::SystemKey, value, name); }
    // A generic subtype with its name and its values.
    void setGeneric(int subtype, const QString& typeName, const QString& value, const QString& file)
    {
        reg.WriteString(BinFiles::GenericKey, QString::number(subtype), typeName);
        reg.WriteString(BinFiles::GenericKey + "\\" + typeName, value, file);
    }
};

} // namespace FirmwareFixture

namespace FirmwareFixture {

// Programming waits cut short for tests that let a step time out (restored afterwards).
struct ShortPrgTimeouts {
    TConHead::TPrgTimeouts saved = TConHead::PrgTimeouts;
    explicit ShortPrgTimeouts(int ms = 40) { TConHead::PrgTimeouts = {ms, ms, ms, ms, ms}; }
    ~ShortPrgTimeouts() { TConHead::PrgTimeouts = saved; }
};

} // namespace FirmwareFixture
