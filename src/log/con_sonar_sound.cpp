/*
 * A node that turns sonar head lines passing through Write into MIDI notes. Activation loads the
 * settings from the registry; when they are enabled, it opens a MIDI output and sends the
 * instrument as a program change. Each valid message is copied into a reused line and processed.
 * play then samples the line at Notes() evenly spaced points and sends NoteOn above the threshold
 * and NoteOff otherwise. TimerTick resets the output after two ticks with nothing played. The
 * setup popup goes through UI hooks held in one static shared by all instances.
 */
#include "log/con_sonar_sound.h"

#include "core/registry_ctrl.h"
#include "core/sys_utils.h"

namespace {
TSonarSoundUi& ui()
{
    static TSonarSoundUi hooks;
    return hooks;
}

int limit7(int v)
{
    // Stored and user values are clamped to 0..MaxNote before they can become a MIDI data byte.
    return LimitInt(0, TConSonarSound::MaxNote, v);
}
} // namespace

TConSonarSound::TConSonarSound(QObject* owner) : TConNode(owner)
{
    // These defaults match the ones LoadSettings falls back on: 40 notes and node 2.
    SetNotes(40);
    SetNode(2);
    Key = QStringLiteral("Sound");
}

TConSonarSound::~TConSonarSound()
{
    SetActive(false);
}

void TConSonarSound::InstallUi(TSonarSoundUi Ui)
{
    ui() = std::move(Ui);
}

void TConSonarSound::SetActive(bool Value)
{
    // Without a connection only the base class changes state; MIDI is not touched.
    if (Connection()) {
        if (Value && !Active()) {
            Ready = LoadSettings();
            if (Ready) {
                midi = MidiOut::Create();
                // A MIDI output that fails to open is dropped and Ready cleared, but the node
                // still goes active.
                if (midi->Open()) {
                    midi->ShortMsg(ProgramChange, uint8_t(limit7(instrument)), 0);
                } else {
                    midi.reset();
                    Ready = false;
                }
            }
        } else if (!Value && Active()) {
            closeMidi();
        }
    }
    TConNode::SetActive(Value);
}

void TConSonarSound::closeMidi()
{
    if (!midi)
        return;
    midi->Reset();
    midi->Close();
    midi.reset();
}

void TConSonarSound::TimerTick(QObject* Sender)
{
    // silentTicks stops at 2, so one Reset follows each silence instead of one on every tick.
    if (midi && silentTicks < 2 && ++silentTicks == 2)
        midi->Reset();
    TConNode::TimerTick(Sender);
}

void TConSonarSound::Write(const TConMsgView& Msg)
{
    if (midi && Msg.valid()) {
        // The processor limits bearings in place: play a copy in the reused buffer.
        line.setBytes(0, Msg.data(), Msg.Length());
        if (processor.Process(line))
            play();
    }
    TConNode::Write(Msg);
}

void TConSonarSound::play()
{
    const uint8_t* p = processor.Line();
    const int s = processor.Samples();
    const int d = processor.SampleBytes();
    const bool eightBit = processor.EightBit();
    const int adLow = p[HeadData::AdLow];
    // A zero span is taken as 1 so that the scaling below never divides by zero.
    const int adSpan = p[HeadData::AdSpan] == 0 ? 1 : p[HeadData::AdSpan];
    const int n = Notes();
    for (int i = 0; i < n; ++i) {
        // Notes are spread evenly over the samples: with s = 400 and n = 40, note i reads sample
        // 10·i.
        const int k = i * s / n;
        int level = 0;
        // Lockout is a percentage of the samples kept silent: lockout 25 with s = 400 silences k
        // below 100.
        if (k >= s * lockout / 100) {
            if (eightBit) {
                const int v = k < d ? p[HeadData::Samples + k] : 0;
                // For example, adLow 20, span 100 and v = 70 give (70 − 20)·127/100 = 63.
                level = v > adLow ? (v - adLow) * 127 / adSpan : 0;
            } else {
                const int b = k / 2 < d ? p[HeadData::Samples + k / 2] : 0;
                // Two 4-bit samples share a byte, the even one in the high nibble. The nibble is
                // multiplied by 128 and then clamped to MaxNote.
                level = (k % 2 ? b & 0x0F : b >> 4) * 128;
            }
        }
        levels[size_t(i)] = std::min(level, MaxNote);
    }
    for (int i = 0; i < n; ++i) {
        const int level = levels[size_t(i)];
        // SetNotes keeps startNote + n within MaxNote.
        const auto note = uint8_t(startNote + i);
        if (level > threshold)
            midi->ShortMsg(NoteOn, note, uint8_t(level * volume / 127));
        else
            midi->ShortMsg(NoteOff, note, 0);
    }
    silentTicks = 0;
}

// --- settings --------------------------------------------------------------------------------

bool TConSonarSound::LoadSettings()
{
    // Without a registry or key, the result is false and SetActive leaves Ready false.
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    enabled = reg.ReadBool(Key, QStringLiteral("Enabled"), false);
    // Stored values are limited before they can reach a MIDI byte.
    startNote = limit7(reg.ReadInteger(Key, QStringLiteral("StartNote"), 60));
    volume = limit7(reg.ReadInteger(Key, QStringLiteral("Volume"), 64));
    threshold = limit7(reg.ReadInteger(Key, QStringLiteral("Theshold"), 32));
    // The instrument is not limited here; it is clamped when it is sent as the program change.
    instrument = reg.ReadInteger(Key, QStringLiteral("Instrument"), 76);
    SetLocation(reg.ReadString(Key, QStringLiteral("Location"), QStringLiteral("LOCAL")));
    Priority = 0;
    SetNode(TNodes(LimitInt(0, 255, reg.ReadInteger(Key, QStringLiteral("Node"), 2))));
    // Read after startNote, because SetNotes fits the count above that start note.
    SetNotes(reg.ReadInteger(Key, QStringLiteral("Notes"), 40));
    return enabled;
}

bool TConSonarSound::SaveSettings()
{
    if (!RegCtrl || IsBlank(Key))
        return false;
    TRegistryCtrl& reg = *RegCtrl;
    // &= runs every write even after one fails, and the result reports whether all succeeded.
    bool ok = reg.WriteBool(Key, QStringLiteral("Enabled"), enabled);
    ok &= reg.WriteInteger(Key, QStringLiteral("StartNote"), startNote);
    ok &= reg.WriteInteger(Key, QStringLiteral("Notes"), Notes());
    ok &= reg.WriteInteger(Key, QStringLiteral("Volume"), volume);
    ok &= reg.WriteInteger(Key, QStringLiteral("Theshold"), threshold);
    ok &= reg.WriteInteger(Key, QStringLiteral("Instrument"), instrument);
    return ok;
}

void TConSonarSound::SetEnabled(bool Value)
{
    if (Value == enabled)
        return;
    // Deactivate, save, then reactivate, so that LoadSettings reads the newly stored flag.
    SetActive(false);
    enabled = Value;
    SaveSettings();
    if (Value)
        SetActive(true);
}

void TConSonarSound::SetNotes(int N)
{
    N = LimitInt(MinNotes, MaxNotes, N);
    // When the notes would pass MaxNote, the count shrinks. If it falls below MinNotes, the start
    // note moves down so that MinNotes notes still fit.
    if (startNote + N > MaxNote) {
        N = MaxNote - startNote;
        if (N < MinNotes) {
            startNote = MaxNote - MinNotes;
            N = MinNotes;
        }
    }
    levels.assign(size_t(N), 0);
}

void TConSonarSound::SetVolume(int V)
{
    volume = limit7(V);
    SaveSettings();
}

void TConSonarSound::SetThreshold(int V)
{
    threshold = limit7(V);
    SaveSettings();
}

void TConSonarSound::SetLockout(int V)
{
    lockout = LimitInt(0, 100, V);
    SaveSettings();
}

// --- setup popup -----------------------------------------------------------------------------

bool TConSonarSound::IsSetupVisible() const
{
    // False when no UI hook is installed.
    return ui().IsSetupVisible && ui().IsSetupVisible(*this);
}

void TConSonarSound::ShowSetup(bool Show)
{
    // Without a hook nothing is shown.
    if (ui().ShowSetup)
        ui().ShowSetup(*this, SetupParent.data(), Show);
}

void TConSonarSound::ToggleSetup()
{
    ShowSetup(!IsSetupVisible());
}
