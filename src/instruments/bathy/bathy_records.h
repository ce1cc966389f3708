#pragma once

// The bathymetric head's records and messages, coded byte by byte (little endian): the
// parameter block the head and the peers get, the head's data record, the probe calibration
// taken from the head's user configuration, and the sizes of the peer messages. Widget free and
// free of the controller, so the measurement chain and the simulated head can use them too.

#include "core/byte_order.h"
#include "core/con_msg.h"

#include <array>
#include <cstdint>

namespace BathyMsg {

// Whole message lengths (header of 15 bytes included).
constexpr int ParamsMsgSize = ConMsgHeaderSize + 42;    // 57, mtBathyParams
constexpr int DataMsgSize = ConMsgHeaderSize + 70;      // 85, mtBathyData
constexpr int InfoMsgSize = ConMsgHeaderSize + 3;       // 18, mtBathyInfo
constexpr int NoticeMsgSize = ConMsgHeaderSize + 1;     // 16, mtBathyProfile
constexpr int RequestMsgSize = ConMsgHeaderSize + 1;    // 16, mtSendBathyProfileReq
constexpr int ColumnMsgSize = 51227;                    // mtSendBathyProfile
// What a column message must hold to be read: the values end at byte 51225; the last byte
// carries nothing.
constexpr int ColumnMinSize = 51226;

constexpr int ColumnCount = 8;     // profile columns
constexpr int RowCount = 6401;     // rows 0..6400
constexpr int MaxRow = 6400;

// Byte offsets inside the messages.
constexpr int PayloadAt = ConMsgHeaderSize;   // 15
constexpr int ColumnIndexAt = 15;             // request and column: the column index
constexpr int ColumnTopAt = 16;               // column: u16 ProfileTop
constexpr int ColumnValuesAt = 18;            // column: 6401 f64
constexpr int NoticeColumnsAt = 15;           // notice: set of changed columns
constexpr uint8_t AllColumns = 0xFF;

} // namespace BathyMsg

// TBathyParamsRec: the 42-byte parameter block (payload of mtBathyParams, the value "Params").
struct TBathyParamsRec {
    static constexpr int Size = 42;
    enum : int {
        DQSNAt = 0, DQTempNAt = 4, DQPressNAt = 8, CTSNAt = 12, ExtraAt = 16, ReservedAt = 20,
        DensityAt = 26, MbarAt = 30, AltOffsetAt = 34, DQOffsetAt = 38, DQZeroAt = 40
    };

    std::array<uint8_t, Size> Bytes{};

    // The block a head starts from: 40000 and 10000 cycles, 1.047 g/cm3, 1000 mbar, the rest 0.
    static TBathyParamsRec Default();
    // At most Size bytes from p; the rest stays zero.
    static TBathyParamsRec fromBytes(const uint8_t* p, int n);

    uint32_t DQSN() const { return LE::get32(Bytes.data() + DQSNAt); }
    uint32_t DQTempN() const { return LE::get32(Bytes.data() + DQTempNAt); }
    uint32_t DQPressN() const { return LE::get32(Bytes.data() + DQPressNAt); }
    uint32_t CTSN() const { return LE::get32(Bytes.data() + CTSNAt); }
    uint32_t Extra() const { return LE::get32(Bytes.data() + ExtraAt); }
    float Density() const { return LE::getF32(Bytes.data() + DensityAt); }
    uint32_t Mbar() const { return LE::get32(Bytes.data() + MbarAt); }
    int32_t AltOffset() const { return LE::getI32(Bytes.data() + AltOffsetAt); }
    int16_t DQOffset() const { return LE::getI16(Bytes.data() + DQOffsetAt); }
    int16_t DQZero() const { return LE::getI16(Bytes.data() + DQZeroAt); }

    void SetDQSN(uint32_t v) { LE::put32(Bytes.data() + DQSNAt, v); }
    void SetDQTempN(uint32_t v) { LE::put32(Bytes.data() + DQTempNAt, v); }
    void SetDQPressN(uint32_t v) { LE::put32(Bytes.data() + DQPressNAt, v); }
    void SetCTSN(uint32_t v) { LE::put32(Bytes.data() + CTSNAt, v); }
    void SetExtra(uint32_t v) { LE::put32(Bytes.data() + ExtraAt, v); }
    void SetDensity(float v) { LE::putF32(Bytes.data() + DensityAt, v); }
    void SetMbar(uint32_t v) { LE::put32(Bytes.data() + MbarAt, v); }
    void SetAltOffset(int32_t v) { LE::put32(Bytes.data() + AltOffsetAt, uint32_t(v)); }
    void SetDQOffset(int16_t v) { LE::put16(Bytes.data() + DQOffsetAt, uint16_t(v)); }
    void SetDQZero(int16_t v) { LE::put16(Bytes.data() + DQZeroAt, uint16_t(v)); }

    friend bool operator==(const TBathyParamsRec&, const TBathyParamsRec&) = default;
};

// TBathyData: the head's 70-byte data record (payload of mtBathyData). Bytes 50..65 are the
// controller's: it writes what it used before passing the record on.
struct TBathyData {
    static constexpr int Size = 70;
    enum : int {
        DQSNAt = 4, TempCountsAt = 8, PressCountsAt = 12, TempCyclesAt = 16, PressCyclesAt = 20,
        CTSNAt = 24, CondCountsAt = 28, CTTempCountsAt = 30, ZeroCountsAt = 32, FullCountsAt = 34,
        EchoAt = 44, IntTempAt = 48, DensityAt = 50, MbarAt = 54, AltOffsetAt = 58, DQOffsetAt = 62,
        DQZeroAt = 64, HeadTimeAt = 66
    };
    static constexpr uint32_t NoEcho = 0xFFFFFFFFu;

    std::array<uint8_t, Size> Bytes{};

    static TBathyData fromBytes(const uint8_t* p, int n);   // at most Size bytes, rest zero

    uint32_t DQSN() const { return LE::get32(Bytes.data() + DQSNAt); }
    uint32_t TempCounts() const { return LE::get32(Bytes.data() + TempCountsAt); }
    uint32_t PressCounts() const { return LE::get32(Bytes.data() + PressCountsAt); }
    uint32_t TempCycles() const { return LE::get32(Bytes.data() + TempCyclesAt); }
    uint32_t PressCycles() const { return LE::get32(Bytes.data() + PressCyclesAt); }
    uint32_t CTSN() const { return LE::get32(Bytes.data() + CTSNAt); }
    uint16_t CondCounts() const { return LE::get16(Bytes.data() + CondCountsAt); }
    uint16_t CTTempCounts() const { return LE::get16(Bytes.data() + CTTempCountsAt); }
    uint16_t ZeroCounts() const { return LE::get16(Bytes.data() + ZeroCountsAt); }
    uint16_t FullCounts() const { return LE::get16(Bytes.data() + FullCountsAt); }
    uint32_t Echo() const { return LE::get32(Bytes.data() + EchoAt); }
    int16_t IntTemp() const { return LE::getI16(Bytes.data() + IntTempAt); }
    float Density() const { return LE::getF32(Bytes.data() + DensityAt); }
    uint32_t Mbar() const { return LE::get32(Bytes.data() + MbarAt); }
    int32_t AltOffset() const { return LE::getI32(Bytes.data() + AltOffsetAt); }
    int16_t DQOffset() const { return LE::getI16(Bytes.data() + DQOffsetAt); }
    int16_t DQZero() const { return LE::getI16(Bytes.data() + DQZeroAt); }
    uint32_t HeadTime() const { return LE::get32(Bytes.data() + HeadTimeAt); }

    void SetDQSN(uint32_t v) { LE::put32(Bytes.data() + DQSNAt, v); }
    void SetTempCounts(uint32_t v) { LE::put32(Bytes.data() + TempCountsAt, v); }
    void SetPressCounts(uint32_t v) { LE::put32(Bytes.data() + PressCountsAt, v); }
    void SetTempCycles(uint32_t v) { LE::put32(Bytes.data() + TempCyclesAt, v); }
    void SetPressCycles(uint32_t v) { LE::put32(Bytes.data() + PressCyclesAt, v); }
    void SetCTSN(uint32_t v) { LE::put32(Bytes.data() + CTSNAt, v); }
    void SetCondCounts(uint16_t v) { LE::put16(Bytes.data() + CondCountsAt, v); }
    void SetCTTempCounts(uint16_t v) { LE::put16(Bytes.data() + CTTempCountsAt, v); }
    void SetZeroCounts(uint16_t v) { LE::put16(Bytes.data() + ZeroCountsAt, v); }
    void SetFullCounts(uint16_t v) { LE::put16(Bytes.data() + FullCountsAt, v); }
    void SetEcho(uint32_t v) { LE::put32(Bytes.data() + EchoAt, v); }
    void SetIntTemp(int16_t v) { LE::put16(Bytes.data() + IntTempAt, uint16_t(v)); }
    void SetDensity(float v) { LE::putF32(Bytes.data() + DensityAt, v); }
    void SetMbar(uint32_t v) { LE::put32(Bytes.data() + MbarAt, v); }
    void SetAltOffset(int32_t v) { LE::put32(Bytes.data() + AltOffsetAt, uint32_t(v)); }
    void SetDQOffset(int16_t v) { LE::put16(Bytes.data() + DQOffsetAt, uint16_t(v)); }
    void SetDQZero(int16_t v) { LE::put16(Bytes.data() + DQZeroAt, uint16_t(v)); }
    void SetHeadTime(uint32_t v) { LE::put32(Bytes.data() + HeadTimeAt, v); }

    friend bool operator==(const TBathyData&, const TBathyData&) = default;
};

// TBathyCoeffsRec: the 204-byte probe calibration (Digiquartz and CT) from the user
// configuration. Dq(i) in the order U0, Y1, Y2, Y3, C1, C2, C3, D1, D2, T1 .. T5.
struct TBathyCoeffsRec {
    static constexpr int Size = 204;
    enum : int {
        DQSNAt = 0, U0At = 4, Y1At = 12, Y2At = 20, Y3At = 28, C1At = 36, C2At = 44, C3At = 52,
        D1At = 60, D2At = 68, T1At = 76, T2At = 84, T3At = 92, T4At = 100, T5At = 108,
        ClockAt = 116, CTSNAt = 124, TlAt = 128, ThAt = 136, ClAt = 144, ChAt = 152, KAt = 160,
        TSpanAt = 168, CSpanAt = 176, CountScaleAt = 184, ExtraAt = 192
    };
    static constexpr int DqCount = 14;

    std::array<uint8_t, Size> Bytes{};

    uint32_t DQSN() const { return LE::get32(Bytes.data() + DQSNAt); }
    double Dq(int i) const { return f64(U0At + 8 * i); }   // i = 0..13
    double U0() const { return f64(U0At); }
    double Y1() const { return f64(Y1At); }
    double Y2() const { return f64(Y2At); }
    double Y3() const { return f64(Y3At); }
    double C1() const { return f64(C1At); }
    double C2() const { return f64(C2At); }
    double C3() const { return f64(C3At); }
    double D1() const { return f64(D1At); }
    double D2() const { return f64(D2At); }
    double T1() const { return f64(T1At); }
    double T2() const { return f64(T2At); }
    double T3() const { return f64(T3At); }
    double T4() const { return f64(T4At); }
    double T5() const { return f64(T5At); }
    double Clock() const { return f64(ClockAt); }   // Hz
    uint32_t CTSN() const { return LE::get32(Bytes.data() + CTSNAt); }
    double Tl() const { return f64(TlAt); }
    double Th() const { return f64(ThAt); }
    double Cl() const { return f64(ClAt); }
    double Ch() const { return f64(ChAt); }
    double K() const { return f64(KAt); }
    double TSpan() const { return f64(TSpanAt); }
    double CSpan() const { return f64(CSpanAt); }
    double CountScale() const { return f64(CountScaleAt); }
    uint32_t Extra(int i) const { return LE::get32(Bytes.data() + ExtraAt + 4 * i); }   // i = 0..2

    void SetDQSN(uint32_t v) { LE::put32(Bytes.data() + DQSNAt, v); }
    void SetDq(int i, double v) { LE::putF64(Bytes.data() + U0At + 8 * i, v); }
    void SetF64(int At, double v) { LE::putF64(Bytes.data() + At, v); }
    void SetCTSN(uint32_t v) { LE::put32(Bytes.data() + CTSNAt, v); }
    void SetExtra(int i, uint32_t v) { LE::put32(Bytes.data() + ExtraAt + 4 * i, v); }

    friend bool operator==(const TBathyCoeffsRec&, const TBathyCoeffsRec&) = default;

private:
    double f64(int At) const { return LE::getF64(Bytes.data() + At); }
};
