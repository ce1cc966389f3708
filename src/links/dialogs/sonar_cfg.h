#pragma once

// The device part of a scanning sonar's user configuration (head type 1), without widgets.
// Load reads every field; Store writes only these fields' bytes, everything else of the block
// stays as it was.

#include "core/head_records.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct TSonarCfg {
    enum { Roll, Pressure, Temperature };       // sensor columns of the M/D/O table
    enum { Mul, Div, Offs };                    // its rows
    enum { POfs, TOfs, Type, Gain, HBm, VBm };  // the six words of a transducer record
    enum { Pan, Tilt };

    struct TAxis {
        uint16_t SpR = 0, Spd = 0, LL = 0, RL = 0;
        int Gain = 0;   // stored clamped to 0..100
    };

    bool HasMotor = false;
    bool HasAux = false;
    bool RollSensor = false;
    bool PressureTemp = false;
    std::array<std::array<int16_t, 3>, 3> MDO{};   // [sensor][Mul/Div/Offs]
    bool FireBothChans = false;
    bool EmulateV18 = false;
    uint8_t BoardRev = 0;                          // index into BoardRevNames()
    int16_t V18Node = 0;
    bool Aux1Sec = false;
    bool DualAxis = false;
    bool Stabilised = false;
    bool HalfDuplex = false;                       // byte 86 alone; see ShowHalfDuplex
    std::array<uint16_t, 2> TxF{}, RxF{}, Slope{};
    std::array<int16_t, 2> PrfCal{}, SonCal{};
    std::array<TAxis, 2> Axis{};
    std::array<std::array<std::array<int16_t, 6>, 2>, 2> Xdcr{};   // [channel][A/B][word]
    int16_t ElScanCode = 0;
    bool DualSynth = false;
    std::array<uint8_t, 2> AdLow{};
    uint8_t CFStart = 0, CFEnd = 0, CFOpCycles = 0;
    uint8_t TxVolts = 0;                           // index into TxVoltsNames()

    void Load(const TUserCfg& Cfg);
    void Store(TUserCfg& Cfg) const;

    // A head that emulates a V18 runs half duplex whatever byte 86 says.
    bool ShowHalfDuplex() const { return HalfDuplex || EmulateV18; }
    // Only boards of revisions 5 to 7 carry the second synthesiser.
    static bool BoardHasDualSynth(int BoardRev) { return BoardRev >= 5 && BoardRev <= 7; }

    static const QStringList& BoardRevNames();   // nine, by index
    static const QStringList& TxVoltsNames();    // "48V", "12V", "18V", "24V", "36V"
    // The position of Text in the transmit voltage list, 0 when it is none of them.
    static uint8_t TxVoltsIndex(const QString& Text);
    // The list item at Index, empty when there is none.
    static QString TxVoltsText(int Index);
    // The electronic scan code of an edit's text: its whole number, 0 when it is not one.
    static int16_t ElScanCodeOf(const QString& Text);

    // Byte of the first word of transducer T (0 = A, 1 = B) of channel C.
    static constexpr int XdcrAt(int C, int T) { return 126 + 24 * C + 12 * T; }
};
