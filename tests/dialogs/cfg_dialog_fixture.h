#pragma once

// Fixtures for the node configuration dialogs: block files in tests/dialogs/data, golden
// comparisons of all 250 bytes, seeded random blocks, a head that holds a block, service mode
// for a test, a simulated head and its head object on one exchange, and actions on the modal
// dialog.

#include "core/con_exchange.h"
#include "core/con_head.h"
#include "core/head_records.h"
#include "core/time_now.h"
#include "core/timer_list.h"
#include "sim/sim_head_node.h"
#include "support/test_sonar_head.h"

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TConQelmGroup;
class TRegistryCtrl;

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

// A dialog opened on a block, as the head opens it.
template <class T>
struct TOpenDialog {
    TDialogHead head;
    T dialog;

    explicit TOpenDialog(const TUserCfg& Block) : head(Block) { Open(dialog, head, Block); }
    // OK as the operator presses it; the stored block.
    const TUserCfg& ok()
    {
        dialog.btnOK->click();
        return dialog.Cfg;
    }
};

// Service mode on or off for as long as the scope lives; the default query afterwards.
class TServiceModeScope
{
public:
    explicit TServiceModeScope(bool On);
    ~TServiceModeScope();
    TServiceModeScope(const TServiceModeScope&) = delete;
    TServiceModeScope& operator=(const TServiceModeScope&) = delete;
};

// The simulated head and the head object on one exchange, the head on Timers and Clock and
// asking for no data by itself. Neither is made active here beyond the simulated head.
void Connect(TSimHeadNode& Sim, TConHead& Head, TBasicConExchange& Exchange, TTimerList& Timers, TTimeNow& Clock);

// The card group under "System" in Reg on the Main exchange, loaded and active, as the data
// module makes it; its simulated card keeps what its heads heard, for the test to read.
std::unique_ptr<TConQelmGroup> StartCardGroup(TRegistryCtrl& Reg, TBasicConExchange& Main, TTimeNow& Clock,
                                              TTimerList& Timers);

// A simulated head and its head object, on a timer list that fires only when a test ticks it
// and a clock at tick 5000 that shows Now; Connect() puts them on the exchange.
struct TSimHeadRig {
    TBasicConExchange ex;
    TTimerList timers;
    TTimeNow clock;
    TSimHeadNode sim;
    TestSupport::TestSonarHead head;

    TSimHeadRig(const QString& Name, TNodes Node, const QDateTime& Now);
    void Connect() { CfgTest::Connect(sim, head, ex, timers, clock); }
};

// Runs Action on the modal dialog of type T once it is up; anything else up is closed so that
// a failing test cannot hang.
template <class T>
void OnModal(std::function<void(T&)> Action)
{
    QTimer::singleShot(0, [Action] {
        QWidget* w = QApplication::activeModalWidget();
        if (auto* d = dynamic_cast<T*>(w)) {
            Action(*d);
            return;
        }
        ADD_FAILURE() << "no dialog of the expected kind is up";
        if (w)
            w->close();
    });
}

} // namespace CfgTest
