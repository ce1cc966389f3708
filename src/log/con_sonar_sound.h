#pragma once

// TConSonarSound: makes a sonar audible. A passive listener on one sonar head's node that plays
// each scan line as a chord of MIDI notes, one note per slice of the line, loud where the echo
// is strong. Two timer ticks without a line silence every note. It never becomes master.

#include "core/con_exchange.h"
#include "core/con_node.h"
#include "core/sonar_processor.h"
#include "log/midi_out.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class TConSonarSound;

// The setup popup the console shell supplies; without it the calls do nothing.
struct TSonarSoundUi {
    std::function<void(TConSonarSound& Sound, QObject* Parent, bool Show)> ShowSetup;
    std::function<bool(const TConSonarSound& Sound)> IsSetupVisible;
};

class TConSonarSound : public TConNode
{
    Q_OBJECT
public:
    static constexpr int MinNotes = 4, MaxNotes = 48, MaxNote = 127;
    static constexpr uint8_t NoteOn = 0x90, NoteOff = 0x80, ProgramChange = 0xC0;

    explicit TConSonarSound(QObject* owner = nullptr);
    ~TConSonarSound() override;

    static void InstallUi(TSonarSoundUi Ui);

    void SetActive(bool Value) override;
    void TimerTick(QObject* Sender) override;
    void Write(const TConMsgView& Msg) override;

    bool LoadSettings();   // returns Enabled
    bool SaveSettings();

    bool Enabled() const { return enabled; }
    void SetEnabled(bool Value);
    int StartNote() const { return startNote; }
    int Notes() const { return int(levels.size()); }
    void SetNotes(int N);
    int Volume() const { return volume; }
    void SetVolume(int V);
    int Threshold() const { return threshold; }
    void SetThreshold(int V);
    int Instrument() const { return instrument; }
    int Lockout() const { return lockout; }
    void SetLockout(int V);
    const std::vector<int>& Levels() const { return levels; }   // of the last line, 0..127
    bool MidiOpen() const { return midi != nullptr; }

    QPointer<QObject> SetupParent;   // where the setup popup opens
    void ToggleSetup();
    bool IsSetupVisible() const;
    void ShowSetup(bool Show);

private:
    void closeMidi();
    void play();

    bool enabled = false;
    int startNote = 60;
    int volume = 64;
    int threshold = 32;
    int instrument = 76;
    int lockout = 10;
    int silentTicks = 0;
    std::vector<int> levels;
    TSonarProcessor processor;
    TConMsg line;                   // the line being played, reused
    std::unique_ptr<MidiOut> midi;  // open while set
};
