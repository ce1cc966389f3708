#include "links/app_command_processor.h"

#include "links/app_comms_server.h"
#include "links/socket_processor.h"

#include <QMetaObject>
#include <QPointer>

#include <array>

namespace {

using S = TAppCommsServerSocket;

template <class T>
T arg(const TAppCmdValue& v)
{
    const T* p = std::get_if<T>(&v);
    return p ? *p : T{};
}

template <class Ev, class Default, class... A>
TAppCmdValue ask(const Ev& ev, Default dflt, A... a)
{
    return ev ? TAppCmdValue(ev(a...)) : TAppCmdValue(dflt);
}

template <class Ev, class... A>
TAppCmdValue call(const Ev& ev, A... a)
{
    if (ev)
        ev(a...);
    return {};
}

// Set text box: one decimal digit, then the text; box 0 (or no digit) is no box.
TAppCmdValue setTextBox(S& s, const TAppCmdValue& in)
{
    const QString str = arg<QString>(in);
    if (str.isEmpty())
        return {};
    const QChar c = str.at(0);
    const int box = c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
    if (box != 0)
        call(s.OnSetTextBox, &s, box, str.mid(1));
    return {};
}

using Sh = TAppCmdShape;
using R = TAppCmdRole;
using namespace AppCmdFlag;

constexpr uint8_t N = 0;   // no flags

#define GET(ev, dflt) [](S& s, const TAppCmdValue&) -> TAppCmdValue { return ask(s.ev, dflt, &s); }
#define SET(ev, T) [](S& s, const TAppCmdValue& in) -> TAppCmdValue { return call(s.ev, &s, arg<T>(in)); }
#define ACT(ev) [](S& s, const TAppCmdValue&) -> TAppCmdValue { return call(s.ev, &s); }

const TAppCmdRow Rows[AppCommandCount] = {
    {1, Sh::None, R::Action, 0, Deferred, ACT(Closedown)},
    {2, Sh::Double, R::Notify, 0, N, nullptr},
    {3, Sh::None, R::Get, 2, N, GET(OnGetVOS, 0.0)},
    {4, Sh::Double, R::Set, 0, N, SET(OnSetVOS, double)},
    {5, Sh::Double, R::Notify, 0, N, nullptr},
    {6, Sh::None, R::Get, 5, N, GET(OnGetLattitude, 0.0)},
    {7, Sh::Double, R::Set, 0, N, SET(OnSetLattitude, double)},
    {8, Sh::String, R::Notify, 0, N, nullptr},
    {9, Sh::None, R::Get, 8, N, GET(OnGetApp, QString())},
    {10, Sh::String, R::Set, 0, Deferred, SET(OnSetApp, QString)},
    {11, Sh::None, R::Get, 12, N, GET(OnGetApps, QString())},
    {12, Sh::String, R::Notify, 0, N, nullptr},
    {13, Sh::String, R::Notify, 0, N, nullptr},
    {14, Sh::None, R::Get, 13, N, GET(OnGetCaption, QString())},
    {15, Sh::String, R::Set, 0, N, SET(OnSetCaption, QString)},
    {16, Sh::String, R::Notify, 0, N, nullptr},
    {17, Sh::None, R::Get, 16, N, GET(OnGetIcon, QString())},
    {18, Sh::String, R::Set, 0, FileName, SET(OnSetIcon, QString)},
    {19, Sh::NodePos, R::Notify, 0, N, nullptr},
    {20, Sh::Byte, R::Get, 19, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue {
         const TNodes nd = arg<uint8_t>(in);
         return ask(s.OnGetNodePos, TAppCmdNodePos{nd, 0, 0, 0, 0}, &s, nd);
     }},
    {21, Sh::NodePos, R::Set, 0, N, SET(OnSetNodePos, TAppCmdNodePos)},
    {22, Sh::FormPos, R::Notify, 0, N, nullptr},
    {23, Sh::None, R::Get, 22, N, GET(OnGetFormPos, TAppCmdFormPos{})},
    {24, Sh::FormPos, R::Set, 0, N, SET(OnSetFormPos, TAppCmdFormPos)},
    {25, Sh::String, R::Set, 0, Deferred | FileName, SET(ReplayFile, QString)},
    {26, Sh::String, R::Notify, 0, N, nullptr},
    {27, Sh::None, R::Action, 0, N, ACT(ReplayOff)},
    {28, Sh::Byte, R::Set, 0, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue { return call(s.OnReplayCont, &s, arg<uint8_t>(in) != 0); }},
    {29, Sh::Byte, R::Set, 0, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue { return call(s.OnReplayPause, &s, arg<uint8_t>(in) != 0); }},
    {30, Sh::None, R::Get, 26, N, GET(OnGetReplay, QString())},
    {31, Sh::None, R::Get, 28, N,
     [](S& s, const TAppCmdValue&) -> TAppCmdValue { return uint8_t(s.OnGetReplayCont && s.OnGetReplayCont(&s)); }},
    {32, Sh::None, R::Get, 29, N,
     [](S& s, const TAppCmdValue&) -> TAppCmdValue { return uint8_t(s.OnGetReplayPause && s.OnGetReplayPause(&s)); }},
    {33, Sh::String, R::Set, 0, FileName, SET(StartLog, QString)},
    {34, Sh::String, R::Notify, 0, N, nullptr},
    {35, Sh::None, R::Action, 0, N, ACT(StopLog)},
    {36, Sh::None, R::Get, 34, N, GET(OnGetLog, QString())},
    {37, Sh::None, R::Get, 38, N, GET(OnGetLogInfo, QString())},
    {38, Sh::String, R::Notify, 0, N, nullptr},
    {39, Sh::String, R::Set, 0, N, SET(OnSetLogInfo, QString)},
    {40, Sh::String, R::Notify, 0, N, nullptr},
    {41, Sh::None, R::Get, 40, N, GET(OnGetUserMsg, QString())},
    {42, Sh::String, R::Set, 0, N, SET(OnSetUserMsg, QString)},
    {43, Sh::String, R::Notify, 0, N, nullptr},
    {44, Sh::None, R::Get, 43, N, GET(OnGetClasses, QString())},
    {45, Sh::FormBorder, R::Notify, 0, N, nullptr},
    {46, Sh::None, R::Get, 45, N, GET(OnGetFormBorder, TAppCmdFormBorder{})},
    {47, Sh::FormBorder, R::Set, 0, N, SET(OnSetFormBorder, TAppCmdFormBorder)},
    {48, Sh::String, R::Notify, 0, N, nullptr},
    {49, Sh::None, R::Get, 48, N, GET(OnGetExeName, QString())},
    {50, Sh::String, R::Notify, 0, N, nullptr},
    {51, Sh::None, R::Get, 50, N, GET(OnGetApplets, QString())},
    {52, Sh::Int, R::Get, 53, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue {
         return ask(s.OnAppletGetColours, QString(), &s, int(arg<int32_t>(in)));
     }},
    {53, Sh::String, R::Notify, 0, N, nullptr},
    {54, Sh::Int, R::Get, 55, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue {
         const int32_t idx = arg<int32_t>(in);
         return std::pair<int32_t, int32_t>(idx, s.OnAppletGetColour ? s.OnAppletGetColour(&s, idx) : 0);
     }},
    {55, Sh::TwoInts, R::Notify, 0, N, nullptr},
    {56, Sh::TwoInts, R::Set, 0, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue {
         const auto v = arg<std::pair<int32_t, int32_t>>(in);
         return call(s.OnAppletSetColour, &s, int(v.first), int(v.second));
     }},
    {57, Sh::Int, R::Action, 0, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue {
         return call(s.OnAppletDesignColour, &s, int(arg<int32_t>(in)));
     }},
    {58, Sh::Double, R::Notify, 0, N, nullptr},
    {59, Sh::None, R::Get, 58, N, GET(OnGetDensity, 0.0)},
    {60, Sh::Double, R::Set, 0, N, SET(OnSetDensity, double)},
    {61, Sh::Double, R::Notify, 0, N, nullptr},
    {62, Sh::None, R::Get, 61, N, GET(OnGetManualBarometer, 0.0)},
    {63, Sh::Double, R::Set, 0, N, SET(OnSetManualBarometer, double)},
    {64, Sh::Double, R::Notify, 0, N, nullptr},
    {65, Sh::None, R::Get, 64, N, GET(OnGetBarometerHeight, 0.0)},
    {66, Sh::Double, R::Set, 0, N, SET(OnSetBarometerHeight, double)},
    {67, Sh::Double, R::Notify, 0, N, nullptr},
    {68, Sh::None, R::Get, 67, N, GET(OnGetBarometerOffset, 0.0)},
    {69, Sh::Double, R::Set, 0, N, SET(OnSetBarometerOffset, double)},
    {70, Sh::AuxString, R::Notify, 0, N, nullptr},
    {71, Sh::Menu, R::Notify, 0, N, nullptr},
    {72, Sh::None, R::Get, 71, N, GET(OnGetMenu, TAppCmdMenu{})},
    {73, Sh::Menu, R::Set, 0, N, SET(OnSetMenu, TAppCmdMenu)},
    {74, Sh::String, R::Notify, 0, N, nullptr},
    {75, Sh::Byte, R::Get, 74, N,
     [](S& s, const TAppCmdValue& in) -> TAppCmdValue {
         return ask(s.OnGetTextBox, QString(), &s, int(arg<uint8_t>(in)));
     }},
    {76, Sh::String, R::Set, 0, N, setTextBox},
    {77, Sh::String, R::Set, 0, N, SET(OnSetEventStr, QString)},
    {78, Sh::Double, R::Notify, 0, N, nullptr},
    {79, Sh::None, R::Get, 78, N, GET(OnGetAltitude, 0.0)},
    {80, Sh::Double, R::Set, 0, N, SET(OnSetAltitude, double)},
    {81, Sh::Double, R::Notify, 0, N, nullptr},
    {82, Sh::None, R::Get, 81, N, GET(OnGetBarometer, 0.0)},
    {83, Sh::Double, R::Set, 0, N, SET(OnSetBarometer, double)},
    {84, Sh::String, R::Notify, 0, N, nullptr},
    {85, Sh::Attitude, R::Notify, 0, N, nullptr},
    {86, Sh::None, R::Get, 85, N, GET(OnGetAttitude, TAttData{})},
    {87, Sh::Attitude, R::Set, 0, N, SET(OnSetAttitude, TAttData)},
    {88, Sh::Compass, R::Notify, 0, N, nullptr},
    {89, Sh::None, R::Get, 88, N, GET(OnGetCompass, TCompassRec{})},
    {90, Sh::Compass, R::Set, 0, N, SET(OnSetCompass, TCompassRec)},
    {91, Sh::Cursor, R::Notify, 0, N, nullptr},
};

#undef GET
#undef SET
#undef ACT

void fireOnCommand(S& s, const QByteArray& Packet)
{
    if (s.OnCommand)
        s.OnCommand(&s, TCliSrvAppCmdRec{Packet});
}

} // namespace

const TAppCmdRow* AppCommandRow(uint8_t Op)
{
    return Op >= 1 && Op <= AppCommandCount ? &Rows[Op - 1] : nullptr;
}

QString TAppCommandProcessor::FileNameProblem(const QString& Name)
{
    if (Name.isEmpty())
        return QStringLiteral("empty name");
    if (Name.toUtf8().size() > MaxFileNameBytes)
        return QStringLiteral("name over %1 bytes").arg(MaxFileNameBytes);
    for (const QChar c : Name)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("control character in the name");
    return {};
}

void TAppCommandProcessor::Execute(TSocketPacketProcessor* Processor, const QByteArray& Packet)
{
    const TCliSrvAppCmdRec rec{Packet};
    const TAppCmdRow* row = AppCommandRow(rec.Op());
    if (!row) {
        fireOnCommand(server, Packet);
        return;
    }
    const std::optional<TAppCmdValue> in = AppCmd::Decode(row->Shape, Packet);
    if (!in) {
        if (Packet.size() < AppCmd::MinLength(row->Shape)) {
            Processor->CloseWithReason(QStringLiteral("op %1 with %2 bytes, its payload needs %3")
                                           .arg(row->Op)
                                           .arg(Packet.size())
                                           .arg(AppCmd::MinLength(row->Shape)));
            return;
        }
        qCDebug(lcTcp) << "Op" << row->Op << "carries values that are no numbers; ignored";
        fireOnCommand(server, Packet);
        return;
    }
    if (row->Flags & AppCmdFlag::FileName) {
        if (const QString why = FileNameProblem(arg<QString>(*in)); !why.isEmpty()) {
            qCDebug(lcTcp).noquote() << "Op" << row->Op << "refused:" << why;
            fireOnCommand(server, Packet);
            return;
        }
    }
    switch (row->Role) {
    case TAppCmdRole::Get: {
        const TAppCmdValue answer = row->Run(server, *in);
        Processor->SendCommand(AppCmd::Encode(row->ReplyOp, AppCommandRow(row->ReplyOp)->Shape, answer));
        break;
    }
    case TAppCmdRole::Set:
    case TAppCmdRole::Action:
        if (row->Flags & AppCmdFlag::Deferred) {
            QMetaObject::invokeMethod(
                &server,
                [s = &server, row, value = *in, Packet] {
                    row->Run(*s, value);
                    fireOnCommand(*s, Packet);
                },
                Qt::QueuedConnection);
            return;
        }
        row->Run(server, *in);
        break;
    case TAppCmdRole::Notify:
        break;
    }
    fireOnCommand(server, Packet);
}
