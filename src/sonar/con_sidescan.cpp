/*
 * Adapts the general sonar controller to a sidescan head. CheckParamsValid and HandleBBUser force
 * head type 3, the fixed limits, the step and the control bits. The scan direction and the
 * interleave flag are translated into the toggleadcmux, pingpong and chan2 bits, and back. The
 * layback and the altitude offset are stored beside the sonar's registry values. A
 * relative-position record carrying minus the layback can be appended to each data line before the
 * base processes it. Three extra popup slots are bound to statically registered classes and follow
 * the base's load, save and restore.
 */
#include "sonar/con_sidescan.h"

#include "core/byte_order.h"
#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

TConSidescan::TConSidescan(QObject* owner) : TConSonar(owner)
{
    for (int k = 0; k < PopupCount; ++k) {
        sideSlots[size_t(k)].SetName(QString::fromLatin1(PopupNames[size_t(k)]));
        sideSlots[size_t(k)].Bind(sidescanClasses()[size_t(k)], this);
        sideSlots[size_t(k)].SetParent(&PopupParent);
    }
    sideSlots[ssPosition].NeedsParent = false;
}

TConSidescan::~TConSidescan()
{
    // Every side popup is freed here, since each slot was bound to this controller.
    for (TPopupSlot& p : sideSlots)
        p.Free();
}

std::array<TPopupClassOpener, TConSidescan::PopupCount>& TConSidescan::sidescanClasses()
{
    // One function-local table shared by every sidescan controller, filled through
    // SetSidescanPopupClass.
    static std::array<TPopupClassOpener, PopupCount> classes;
    return classes;
}

void TConSidescan::CheckParamsValid()
{
    // A block from another head type is replaced whole with defaults carrying the sidescan control
    // word, head type and lockout, before the base checks it.
    if (Params().HeadType() != SidescanHeadType) {
        TSonarParamsRec p = DefaultParams();
        p.SetHeadControls(DefaultControls);
        p.SetHeadType(SidescanHeadType);
        p.SetLockout(DefaultLockout);
        block() = p;
    }
    TConSonar::CheckParamsValid();
    // Whatever the block held, raw and ReplyASL are forced on and the listed bits off. The fixed
    // 1600..4800 limits and step 16 then overwrite the block's sector.
    TCtrlSet c = ControlWord();
    c.set(raw).set(ReplyASL);
    for (THdCtrls b : {cont, scanright, invert, hasmot, applyoffset, stareLLim, ReplyThr, IgnoreSensor})
        c.reset(b);
    block().SetHeadControls(c.word());
    block().SetLeftLimit(LeftLimit);
    block().SetRightLimit(RightLimit);
    block().SetStep(ForcedStep);
    // The interleave flag follows the block's toggleadcmux bit, so a loaded block brings back its
    // side mode.
    interleaved = c.test(toggleadcmux);
}

bool TConSidescan::LoadFromRegistry()
{
    const bool result = TConSonar::LoadFromRegistry();
    // The extra values are read only with a store, a key and a nonzero head type. The base result
    // is returned either way.
    if (RegCtrl && !Key.isEmpty() && Params().HeadType() != 0) {
        LaybackOffset = float(RegCtrl->ReadFloat(Key, QStringLiteral("LaybackOffset"), 0.0));
        paramAltOffset = RegCtrl->ReadInteger(Key, QStringLiteral("SidescanAltOffset"), 0);
    }
    return result;
}

void TConSidescan::SaveToRegistry()
{
    TConSonar::SaveToRegistry();
    if (RegCtrl && !Key.isEmpty() && Params().HeadType() != 0) {
        RegCtrl->WriteFloat(Key, QStringLiteral("LaybackOffset"), double(LaybackOffset));
        RegCtrl->WriteInteger(Key, QStringLiteral("SidescanAltOffset"), paramAltOffset);
    }
}

void TConSidescan::SetParamAltOffset(int Value)
{
    if (Value == paramAltOffset)
        return;
    paramAltOffset = Value;
    // Stored only under the same conditions SaveToRegistry uses: a store, a key and a nonzero head
    // type.
    if (RegCtrl && !Key.isEmpty() && Params().HeadType() != 0)
        RegCtrl->WriteInteger(Key, QStringLiteral("SidescanAltOffset"), paramAltOffset);
}

void TConSidescan::HandleBBUser(const TConMsgView& Msg)
{
    TConSonar::HandleBBUser(Msg);
    // The head type is forced after the base has taken the configuration.
    block().SetHeadType(SidescanHeadType);
    // A head that cannot interleave is switched from toggleadcmux to pingpong.
    if (!CanInterleave) {
        TCtrlSet c = ControlWord();
        c.reset(toggleadcmux).set(pingpong);
        block().SetHeadControls(c.word());
    }
    interleaved = ControlWord().test(toggleadcmux);
    RefreshSetupForm();
}

void TConSidescan::KnobChange(uint8_t Knob, int Change)
{
    if (!CanSend())
        return;
    // Knobs 3 and 4 come four times finer: one detent moves the second side by one.
    TIntProp* p = nullptr;
    int by = Change;
    switch (Knob) {
    case 0: p = Gain0(); break;
    case 1: p = DynRange0(); break;
    case 2: p = RangeIdx(); break;
    // Change 7 gives by = 1 because integer division truncates. Change -3 gives 0 and nothing
    // moves, so turns of less than four are dropped, not accumulated.
    case 3: p = Gain1(); by = Change / 4; break;
    case 4: p = DynRange1(); by = Change / 4; break;
    default: return;
    }
    if (by != 0)
        p->SetValue(p->GetValue() + by);
}

void TConSidescan::SetScanDir(int Value)
{
    // The sonar re-applies an unchanged direction on width and block changes: the side bits
    // as they stand are kept then.
    const int dir = WrapInt(0, 359, Value);
    if (dir != GetScanDir())
        applySide(dir);
}

void TConSidescan::applySide(int dir)
{
    storeScanDir(dir);
    TCtrlSet c = ControlWord();
    // Both mixing bits are cleared first. Direction 0 then sets the one the interleave flag picks
    // and leaves chan2 as it was. Any other direction sets chan2 for 181..359 and clears it for
    // 1..180.
    c.reset(toggleadcmux).reset(pingpong);
    if (dir == 0)
        c.set(interleaved ? toggleadcmux : pingpong);
    else
        c.set(chan2, dir > 180);
    PushAutoSend();
    HeadControls()->SetValue(c);
    ScanDir()->Changed();
    PopAutoSend();
}

void TConSidescan::ScanDirFromBlock(int)
{
    const TCtrlSet c = ControlWord();
    const int dir = GetScanDir();
    // With chan2 set, a stored 45 becomes 270. Without it, a stored 200 becomes 90. A stored
    // direction already on the named side is kept.
    if (c.test(toggleadcmux) || c.test(pingpong))
        storeScanDir(0);
    else if (c.test(chan2))
        storeScanDir(dir > 180 ? dir : 270);
    else
        storeScanDir(dir >= 1 && dir <= 180 ? dir : 90);
    ScanDir()->Changed();
}

void TConSidescan::SetInterleaved(bool Value)
{
    interleaved = Value;
    applySide(GetScanDir());
}

void TConSidescan::ProcessHeadData(const TConMsgView& Msg)
{
    TConMsgView line = Msg;
    // The line is extended only if its length still fits 16 bits after growing, so at most 65510
    // bytes (65535 - 25).
    if (AppendRelPosition && Msg.Length() + RelPositionSize <= 0xFFFF) {
        // The parser may write into what it reads: it reads a copy.
        relCopy = TConMsg::copyOf(Msg);
        const bool valid = relParser.Process(relCopy);
        if (valid)
            relParser.ParseRecords();
        // A record is appended only when the copy parses and holds no relative-position record
        // yet, so a record the head sent is left as is.
        if (valid && relParser.Valid() && relParser.RecordOffset(RelPositionType) < 0) {
            std::array<uint8_t, RelPositionSize> rec{};
            rec[0] = RelPositionType;
            // Minus the layback goes at offset 5 of the 25-byte record; its other bytes stay zero.
            LE::putF32(rec.data() + RelPositionLayback, -LaybackOffset);
            AppendToMsg(rec.data(), RelPositionSize);
            TConMsg& m = EditMsg();
            // The flags byte gains RecordsFollow and the N field grows by 25, so the count in the
            // header covers the appended record.
            m.data()[HeadData::Flags] |= HeadData::RecordsFollow;
            LE::put16(m.data() + HeadData::N, uint16_t(LE::get16(m.data() + HeadData::N) + RelPositionSize));
            line = m.view();
        }
    }
    // Without an extension, line is still the received message.
    TConSonar::ProcessHeadData(line);
}

// --- application settings and popups -------------------------------------------------------------

void TConSidescan::LoadAppSettings(TRegistryCtrl* Reg, const QString& Key)
{
    TConSonar::LoadAppSettings(Reg, Key);
    if (!Reg)
        return;
    for (TPopupSlot& p : sideSlots)
        p.Load(*Reg, Key);
}

void TConSidescan::SaveAppSettings(TRegistryCtrl* Reg, const QString& Key)
{
    TConSonar::SaveAppSettings(Reg, Key);
    // Popup state is not written while the connection is replaying.
    if (!Reg || Replaying())
        return;
    for (const TPopupSlot& p : sideSlots)
        p.Save(*Reg, Key);
}

void TConSidescan::RestorePopups(TRegistryCtrl* Reg, const QString& Key)
{
    TConSonar::RestorePopups(Reg, Key);
    if (!Reg)
        return;
    for (TPopupSlot& p : sideSlots)
        p.Restore(*Reg, Key, PopupParent);
}
