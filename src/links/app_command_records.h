#pragma once

// The packets of the application command port: [u16 N][op][payload], always as "#" frames.
// Each op has one payload shape; the records here are what those shapes carry, each with an
// explicit little-endian codec.

#include "core/head_records.h"
#include "core/sonar_params.h"
#include "sensors/sensor_records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

// The packet as received: its length, op and payload.
struct TCliSrvAppCmdRec
{
    QByteArray Packet;

    uint16_t Length() const { return uint16_t(Packet.size()); }
    uint8_t Op() const { return Packet.size() > 2 ? uint8_t(Packet[2]) : 0; }
    QByteArray Payload() const { return Packet.mid(3); }
};

// A node's position as the application showing it defines it.
struct TAppCmdNodePos
{
    static constexpr int Size = 17;
    uint8_t Node = 0;
    int32_t Value1 = 0;
    int32_t Value2 = 0;
    float Value3 = 0;
    int32_t Value4 = 0;
    friend bool operator==(const TAppCmdNodePos&, const TAppCmdNodePos&) = default;
};

// The main window's placement: state (0 normal, 1 minimised, 2 maximised) and bounds.
struct TAppCmdFormPos
{
    static constexpr int Size = 17;
    uint8_t WindowState = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const TAppCmdFormPos&, const TAppCmdFormPos&) = default;
};

// Border style (0 none, 1 single, 2 sizeable, 3 dialog, 4 tool window, 5 sizeable tool
// window), border icons (bit 0 system menu, 1 minimise, 2 maximise, 3 help), border width.
struct TAppCmdFormBorder
{
    static constexpr int Size = 6;
    uint8_t BorderStyle = 0;
    uint8_t BorderIcons = 0;
    int32_t BorderWidth = 0;
    friend bool operator==(const TAppCmdFormBorder&, const TAppCmdFormBorder&) = default;
};

// Visibility of the main menu bar, the "Log" and "Print" tool bars and the status bar
// (0 hidden, else shown), one byte each of a 32-bit word.
struct TAppCmdMenu
{
    uint8_t MainMenu = 1;
    uint8_t LogBar = 0;
    uint8_t PrintBar = 0;
    uint8_t StatusBar = 0;
    int32_t Word() const { return int32_t(MainMenu | (LogBar << 8) | (PrintBar << 16) | (uint32_t(StatusBar) << 24)); }
    static TAppCmdMenu FromWord(int32_t w);
    friend bool operator==(const TAppCmdMenu&, const TAppCmdMenu&) = default;
};

// A text of the aux device or of the global values: node, then a short string.
struct TAppCmdAuxString
{
    static constexpr int Size = 257;
    static constexpr int MaxChars = 255;
    uint8_t Node = 0;
    QString Text;   // one byte a character; longer texts are cut
    friend bool operator==(const TAppCmdAuxString&, const TAppCmdAuxString&) = default;
};

// A sonar picture's cursor report, with the node of the pane that made it.
struct TAppCmdCursor
{
    static constexpr int Size = 1 + TCursorReport::Size;
    uint8_t Node = 0;
    TCursorReport Report;
    friend bool operator==(const TAppCmdCursor&, const TAppCmdCursor&) = default;
};

enum class TAppCmdShape : uint8_t {
    None, Byte, Int, TwoInts, Double, String, NodePos, FormPos, FormBorder, Menu, AuxString, Attitude, Compass,
    Cursor
};

using TAppCmdValue = std::variant<std::monostate, uint8_t, int32_t, std::pair<int32_t, int32_t>, double, QString,
                                  TAppCmdNodePos, TAppCmdFormPos, TAppCmdFormBorder, TAppCmdMenu, TAppCmdAuxString,
                                  TAttData, TCompassRec, TAppCmdCursor>;

namespace AppCmd {

constexpr int HeaderSize = 3;   // length and op
// The least N a packet of the shape has (a string may be empty: 3).
int MinLength(TAppCmdShape Shape);
// The payload of a packet as its shape reads it; none when the packet is shorter than the
// shape (bytes beyond it are ignored) or a record holds values that are no numbers.
std::optional<TAppCmdValue> Decode(TAppCmdShape Shape, const QByteArray& Packet);
// A whole packet; a value of another shape than Shape gives the shape's zero value.
QByteArray Encode(uint8_t Op, TAppCmdShape Shape, const TAppCmdValue& Value);

} // namespace AppCmd
