#pragma once

// Fixtures for the node configuration dialogs: block files in tests/dialogs/data, golden
// comparisons of all 250 bytes, seeded random blocks, and a head that holds a block.

#include "core/con_head.h"
#include "core/head_records.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace CfgTest {

QString DataPath(const QString& Name);

// The 250-byte block in tests/dialogs/data/<Name>; the test fails when it is missing or short.
TUserCfg ReadBlock(const QString& Name);
void WriteBlock(const TUserCfg& Cfg, const QString& Name);

// Compares all 250 bytes with tests/dialogs/data/<Name>, naming every byte that differs.
// VELKOR_WRITE_GOLDEN=1 writes the file instead (check its bytes by hand before keeping it).
void ExpectGolden(const TUserCfg& Cfg, const QString& Name);

// Random bytes from Seed, with the head type at 6 and, for type 15, the subtype at 46.
TUserCfg RandomBlock(uint32_t Seed, uint8_t HeadType, uint8_t Subtype);

// For seeded random blocks: storing what was loaded twice gives what storing it once gave, and
// the bytes outside Covered ([first, last] ranges) are those of the random block.
void ExpectRoundTrip(const std::function<void(TUserCfg&)>& LoadStore, uint8_t HeadType, uint8_t Subtype,
                     const std::vector<std::pair<int, int>>& Covered, int Seeds = 25);

// Every dialog registered for as long as it lives; afterwards the registry holds what it held.
class TAllCfgDialogs
{
public:
    TAllCfgDialogs();
    ~TAllCfgDialogs();
    TAllCfgDialogs(const TAllCfgDialogs&) = delete;
    TAllCfgDialogs& operator=(const TAllCfgDialogs&) = delete;

private:
    QStringList before;
};

// A head that holds a block, so that its clocks and device kind are the block's: its version
// record gives the block's head type (and FirmwareVersion), then the block is its configuration.
struct TDialogHead {
    TConHead Head;
    explicit TDialogHead(const TUserCfg& Cfg, int FirmwareVersion = 5, TNodes Node = 20);
};

// Gives the dialog the head and block and shows it (which loads the controls).
template <class T>
void Open(T& Dialog, TDialogHead& Head, const TUserCfg& Cfg)
{
    Dialog.Head = &Head.Head;
    Dialog.Node = Head.Head.Node();
    Dialog.Cfg = Cfg;
    Dialog.show();
}

} // namespace CfgTest
