#include "links/app_command_records.h"

#include "core/byte_order.h"
#include "sensors/compass_rec_codec.h"

#include <array>
#include <cmath>

TAppCmdMenu TAppCmdMenu::FromWord(int32_t w)
{
    const auto u = uint32_t(w);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

namespace AppCmd {

namespace {

int payloadSize(TAppCmdShape Shape)
{
    switch (Shape) {
    case TAppCmdShape::None:
    case TAppCmdShape::String:
        return 0;
    case TAppCmdShape::Byte:
        return 1;
    case TAppCmdShape::Int:
    case TAppCmdShape::Menu:
        return 4;
    case TAppCmdShape::TwoInts:
    case TAppCmdShape::Double:
        return 8;
    case TAppCmdShape::NodePos:
        return TAppCmdNodePos::Size;
    case TAppCmdShape::FormPos:
        return TAppCmdFormPos::Size;
    case TAppCmdShape::FormBorder:
        return TAppCmdFormBorder::Size;
    case TAppCmdShape::AuxString:
        return TAppCmdAuxString::Size;
    case TAppCmdShape::Attitude:
        return HeadRec::AttSize;
    case TAppCmdShape::Compass:
        return CompassRecSize;
    case TAppCmdShape::Cursor:
        return TAppCmdCursor::Size;
    }
    return 0;
}

template <class T>
T as(const TAppCmdValue& v)
{
    if (const T* p = std::get_if<T>(&v))
        return *p;
    return T{};
}

} // namespace

int MinLength(TAppCmdShape Shape)
{
    return HeaderSize + payloadSize(Shape);
}

std::optional<TAppCmdValue> Decode(TAppCmdShape Shape, const QByteArray& Packet)
{
    if (Packet.size() < MinLength(Shape))
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(Packet.constData()) + HeaderSize;
    switch (Shape) {
    case TAppCmdShape::None:
        return TAppCmdValue{};
    case TAppCmdShape::Byte:
        return TAppCmdValue{p[0]};
    case TAppCmdShape::Int:
        return TAppCmdValue{LE::getI32(p)};
    case TAppCmdShape::Menu:
        return TAppCmdValue{TAppCmdMenu::FromWord(LE::getI32(p))};
    case TAppCmdShape::TwoInts:
        return TAppCmdValue{std::pair<int32_t, int32_t>(LE::getI32(p), LE::getI32(p + 4))};
    case TAppCmdShape::Double: {
        const double d = LE::getF64(p);
        if (!std::isfinite(d))
            return std::nullopt;
        return TAppCmdValue{d};
    }
    case TAppCmdShape::String: {
        // The characters are the N - 4 bytes after the op; the last byte is the terminator.
        const int n = Packet.size() - HeaderSize - 1;
        return TAppCmdValue{n > 0 ? QString::fromUtf8(Packet.constData() + HeaderSize, n) : QString()};
    }
    case TAppCmdShape::NodePos: {
        TAppCmdNodePos r{p[0], LE::getI32(p + 1), LE::getI32(p + 5), LE::getF32(p + 9), LE::getI32(p + 13)};
        if (!std::isfinite(r.Value3))
            return std::nullopt;
        return TAppCmdValue{r};
    }
    case TAppCmdShape::FormPos:
        return TAppCmdValue{TAppCmdFormPos{p[0], LE::getI32(p + 1), LE::getI32(p + 5), LE::getI32(p + 9),
                                           LE::getI32(p + 13)}};
    case TAppCmdShape::FormBorder:
        return TAppCmdValue{TAppCmdFormBorder{p[0], p[1], LE::getI32(p + 2)}};
    case TAppCmdShape::AuxString: {
        const int len = std::min<int>(p[1], TAppCmdAuxString::MaxChars);
        return TAppCmdValue{TAppCmdAuxString{p[0], QString::fromLatin1(reinterpret_cast<const char*>(p + 2), len)}};
    }
    case TAppCmdShape::Attitude:
        return TAppCmdValue{TAttData::fromBytes(p)};
    case TAppCmdShape::Compass: {
        TCompassRec r;
        if (!DecodeCompassRec(p, CompassRecSize, r))
            return std::nullopt;
        return TAppCmdValue{r};
    }
    case TAppCmdShape::Cursor: {
        TAppCmdCursor r;
        r.Node = p[0];
        r.Report = TCursorReport::fromBytes(p + 1);
        return TAppCmdValue{r};
    }
    }
    return std::nullopt;
}

QByteArray Encode(uint8_t Op, TAppCmdShape Shape, const TAppCmdValue& Value)
{
    QByteArray body;
    if (Shape == TAppCmdShape::String) {
        body = as<QString>(Value).toUtf8();
        body.truncate(0xFFFF - HeaderSize - 1);
        body.append('\0');
    } else {
        body = QByteArray(payloadSize(Shape), 0);
    }
    auto* p = reinterpret_cast<uint8_t*>(body.data());
    switch (Shape) {
    case TAppCmdShape::None:
    case TAppCmdShape::String:
        break;
    case TAppCmdShape::Byte:
        p[0] = as<uint8_t>(Value);
        break;
    case TAppCmdShape::Int:
        LE::put32(p, uint32_t(as<int32_t>(Value)));
        break;
    case TAppCmdShape::Menu:
        LE::put32(p, uint32_t(as<TAppCmdMenu>(Value).Word()));
        break;
    case TAppCmdShape::TwoInts: {
        const auto v = as<std::pair<int32_t, int32_t>>(Value);
        LE::put32(p, uint32_t(v.first));
        LE::put32(p + 4, uint32_t(v.second));
        break;
    }
    case TAppCmdShape::Double:
        LE::putF64(p, as<double>(Value));
        break;
    case TAppCmdShape::NodePos: {
        const auto r = as<TAppCmdNodePos>(Value);
        p[0] = r.Node;
        LE::put32(p + 1, uint32_t(r.Value1));
        LE::put32(p + 5, uint32_t(r.Value2));
        LE::putF32(p + 9, r.Value3);
        LE::put32(p + 13, uint32_t(r.Value4));
        break;
    }
    case TAppCmdShape::FormPos: {
        const auto r = as<TAppCmdFormPos>(Value);
        p[0] = r.WindowState;
        LE::put32(p + 1, uint32_t(r.Left));
        LE::put32(p + 5, uint32_t(r.Top));
        LE::put32(p + 9, uint32_t(r.Width));
        LE::put32(p + 13, uint32_t(r.Height));
        break;
    }
    case TAppCmdShape::FormBorder: {
        const auto r = as<TAppCmdFormBorder>(Value);
        p[0] = r.BorderStyle;
        p[1] = r.BorderIcons;
        LE::put32(p + 2, uint32_t(r.BorderWidth));
        break;
    }
    case TAppCmdShape::AuxString: {
        const auto r = as<TAppCmdAuxString>(Value);
        const QByteArray text = r.Text.toLatin1().left(TAppCmdAuxString::MaxChars);
        p[0] = r.Node;
        p[1] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), body.begin() + 2);
        break;
    }
    case TAppCmdShape::Attitude:
        as<TAttData>(Value).toBytes(p);
        break;
    case TAppCmdShape::Compass:
        EncodeCompassRec(as<TCompassRec>(Value), p);
        break;
    case TAppCmdShape::Cursor: {
        const auto r = as<TAppCmdCursor>(Value);
        p[0] = r.Node;
        r.Report.toBytes(p + 1);
        break;
    }
    }
    QByteArray packet(HeaderSize, 0);
    LE::put16(reinterpret_cast<uint8_t*>(packet.data()), uint16_t(HeaderSize + body.size()));
    packet[2] = char(Op);
    return packet + body;
}

} // namespace AppCmd
