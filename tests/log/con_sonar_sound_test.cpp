/*
 * Checks the sonar-to-sound console, which turns sonar scan lines arriving for node 2 into one
 * MIDI note per slice, with loudness following the slice's level scaled by Volume. The fixture
 * attaches the sound to the shared exchange and feeds it lines from a recording head node. An
 * installed recording output captures every MIDI message, reset, open and close, so each test
 * reads back exactly what reached the sequencer. Settings live in the registry under Sound and are
 * clamped on load or set, and activation needs both Enabled and a MIDI device that opens.
 */
#include "support/globals_fixture.h"

#include "core/regedit4.h"
#include "log/con_sonar_sound.h"
#include "support/head_line.h"
#include "support/recording_midi_out.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace GlobalsFixture;
using namespace TestSupport;

namespace {

using Midi = std::vector<std::array<int, 3>>;

class SonarSound : public ::testing::Test, public GlobalsRig
{
protected:
    SonarSound()
    {
        attach(sound);
        listen(head, 2);
        reg.WriteBool("Sound", "Enabled", true);
    }

    // Routes the line through the exchange from the head to node 2, the path a head's data takes
    // to the sound.
    void play(const TConMsg& line) { ex.Send(&head, 2, false, line); }
    void activate()
    {
        sound.SetActive(true);
        // Clearing after activation drops the instrument program change sent on opening, so tests
        // compare notes only.
        midi->messages.clear();
    }
    // Notes 0..n-1 from StartNote 60, as they should sound with Volume 64.
    static std::array<int, 3> on(int note, int level) { return {0x90, 60 + note, level * 64 / 127}; }
    static std::array<int, 3> off(int note) { return {0x80, 60 + note, 0}; }

    std::shared_ptr<MidiLog> midi = std::make_shared<MidiLog>();
    // Members build in declaration order, so the recording output is installed before sound is
    // constructed and becomes the output the sound opens.
    TRecordingMidiOut::Installed installed{midi};
    TRecordingNode head{"head", 2, 100};
    TConSonarSound sound;
};

} // namespace

TEST_F(SonarSound, ScanLinePlaysOneNotePerSlice)
{
    reg.WriteInteger("Sound", "Notes", 4);
    sound.SetActive(true);
    ASSERT_TRUE(sound.Active());
    EXPECT_EQ(sound.Priority, 0);
    EXPECT_EQ(midi->messages, (Midi{{0xC0, 76, 0}}));   // the instrument first
    midi->messages.clear();
    // Lockout 0 frees every note, so even the lowest slice can sound.
    sound.SetLockout(0);

    SonarLine l;
    l.adLow = 10;
    l.adSpan = 60;
    // With adLow 10 and adSpan 60, the slice values 0, 70, 40 and 200 give levels 0, 127 (60 of
    // 60), 63 (30 of 60, rounded down) and 127 (clamped). Level 0 is sent as a note-off, and on()
    // scales 127 to velocity 64 and 63 to 31.
    l.samples = {0, 0, 70, 0, 40, 0, 200, 0};   // slices start at samples 0, 2, 4, 6
    play(l.build());
    EXPECT_EQ(midi->messages, (Midi{off(0), on(1, 127), on(2, 63), on(3, 127)}));
    EXPECT_EQ(sound.Levels(), (std::vector<int>{0, 127, 63, 127}));
}

TEST_F(SonarSound, FourBitSamplesAndLockout)
{
    activate();   // 40 notes, lockout 10 %
    SonarLine l;
    l.control = 0;                              // 4-bit samples: 80 of them
    l.samples.assign(40, 0x11);                 // every half 1: full level
    play(l.build());
    // Eighty samples still feed only 40 notes, two samples per slice, one message each.
    ASSERT_EQ(midi->messages.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(midi->messages[size_t(i)], i < 4 ? off(i) : on(i, 127)) << i;

    // A 25% lockout of 40 notes locks the lowest ten.
    sound.SetLockout(25);
    midi->messages.clear();
    play(l.build());
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(midi->messages[size_t(i)][0], i < 10 ? 0x80 : 0x90) << i;
}

TEST_F(SonarSound, BadLineChangesNoNote)
{
    activate();
    TConMsg bad = SonarLine{}.build();
    // An N of 500 makes the line unusable, and a profile line is not sonar data; neither may
    // change any note.
    bad.setU16(HeadData::N, 500);
    play(bad);
    play(ProfileLine{}.build());
    EXPECT_TRUE(midi->messages.empty());
}

TEST_F(SonarSound, TwoSilentTicksSilenceEveryNote)
{
    activate();
    play(SonarLine{}.build());
    // Each tick with no new line counts toward silence. The second tick resets the output, a third
    // sends no further reset, and a fresh line restarts the count.
    sound.TimerTick(nullptr);
    EXPECT_EQ(midi->resets, 0);
    sound.TimerTick(nullptr);
    EXPECT_EQ(midi->resets, 1);
    sound.TimerTick(nullptr);
    EXPECT_EQ(midi->resets, 1);
    play(SonarLine{}.build());
    sound.TimerTick(nullptr);
    sound.TimerTick(nullptr);
    EXPECT_EQ(midi->resets, 2);

    sound.SetActive(false);   // deactivation silences and closes
    EXPECT_EQ(midi->resets, 3);
    EXPECT_EQ(midi->closes, 1);
    EXPECT_FALSE(sound.MidiOpen());
}

TEST_F(SonarSound, NotReadyWithoutDeviceOrWhenDisabled)
{
    // A device that refuses to open leaves the sound inactive and unregistered, so node 2's
    // traffic reaches only the head.
    midi->refuseOpen = true;
    sound.SetActive(true);
    EXPECT_FALSE(sound.Active());
    EXPECT_FALSE(sound.MidiOpen());
    EXPECT_EQ(ex.GetNodeList(2)->Count(), 1);   // only the head
    play(SonarLine{}.build());
    EXPECT_TRUE(midi->messages.empty());

    midi->refuseOpen = false;
    reg.WriteBool("Sound", "Enabled", false);
    // Counting opens from zero shows that a disabled sound never tries the device at all.
    midi->opens = 0;
    sound.SetActive(true);
    EXPECT_FALSE(sound.Active());
    EXPECT_EQ(midi->opens, 0);

    MidiOut::InstallFactory({});   // no sequencer installed: the silent stand-in
    reg.WriteBool("Sound", "Enabled", true);
    sound.SetActive(true);
    EXPECT_FALSE(sound.Active());
}

TEST_F(SonarSound, StoredSettingsAreLimited)
{
    struct Case {
        int startNote, notes, volume, threshold;
        int wantStart, wantNotes, wantVolume, wantThreshold;
    };
    // Each row holds stored values, then expected ones. StartNote ends within 0..123 and Notes
    // within 4..48, with start plus notes never past 128: start 126 with 40 notes becomes 123 with
    // 4. Volume and Threshold are clamped to 0..127.
    for (const Case& c : std::vector<Case>{{60, 100, 64, 32, 60, 48, 64, 32},
                                           {126, 40, 64, 32, 123, 4, 64, 32},
                                           {-5, 2, 500, -3, 0, 4, 127, 0},
                                           {300, 40, 64, 200, 123, 4, 64, 127}}) {
        SCOPED_TRACE(c.startNote);
        reg.WriteInteger("Sound", "StartNote", c.startNote);
        reg.WriteInteger("Sound", "Notes", c.notes);
        reg.WriteInteger("Sound", "Volume", c.volume);
        reg.WriteInteger("Sound", "Theshold", c.threshold);
        ASSERT_TRUE(sound.LoadSettings());
        EXPECT_EQ(sound.StartNote(), c.wantStart);
        EXPECT_EQ(sound.Notes(), c.wantNotes);
        EXPECT_EQ(sound.Volume(), c.wantVolume);
        EXPECT_EQ(sound.Threshold(), c.wantThreshold);
        EXPECT_LE(sound.StartNote() + sound.Notes(), 128);
    }
}

TEST_F(SonarSound, SettersSaveAndEnabledRestarts)
{
    activate();
    // Setters clamp first, then write the clamped value back to the registry.
    sound.SetVolume(200);
    EXPECT_EQ(sound.Volume(), 127);
    EXPECT_EQ(reg.ReadInteger("Sound", "Volume", 0), 127);
    sound.SetThreshold(-1);
    EXPECT_EQ(reg.ReadInteger("Sound", "Theshold", -9), 0);
    sound.SetLockout(150);
    EXPECT_EQ(sound.Lockout(), 100);

    // Disabling stores the flag and closes MIDI, and enabling again reopens it and reactivates.
    sound.SetEnabled(false);
    EXPECT_FALSE(sound.Active());
    EXPECT_FALSE(reg.ReadBool("Sound", "Enabled", true));
    EXPECT_EQ(midi->closes, 1);
    sound.SetEnabled(true);
    EXPECT_TRUE(sound.Active());
    EXPECT_TRUE(sound.MidiOpen());
}

TEST_F(SonarSound, ShippedDefaults)
{
    // A separate hive loaded from the shipped defaults, so none of the fixture's settings leak
    // into the check.
    Registry::RegHive fresh;
    TRegistryCtrl freshReg{nullptr, &fresh};
    freshReg.SetRegPath(VelkorPath);
    ASSERT_TRUE(ImportRegEdit4(QString(), SystemDefaults, HKEY_CURRENT_USER, false, &fresh));
    TConSonarSound other;
    other.RegCtrl = &freshReg;
    // LoadSettings returns false for a disabled sound, yet every other value is still loaded.
    EXPECT_FALSE(other.LoadSettings());   // shipped disabled
    EXPECT_EQ(other.StartNote(), 60);
    EXPECT_EQ(other.Notes(), 40);
    EXPECT_EQ(other.Volume(), 64);
    EXPECT_EQ(other.Threshold(), 32);
    EXPECT_EQ(other.Instrument(), 76);
    EXPECT_EQ(other.Node(), 2);
}

TEST_F(SonarSound, SetupPopupHook)
{
    bool visible = false;
    QObject* parent = nullptr;
    // The hooks are a show callback, given the setup parent, and a visibility query. ToggleSetup
    // asks the query and shows with the opposite, so two toggles show, then hide.
    TConSonarSound::InstallUi({[&](TConSonarSound&, QObject* p, bool show) {
                                   parent = p;
                                   visible = show;
                               },
                               [&](const TConSonarSound&) { return visible; }});
    QObject bar;
    sound.SetupParent = &bar;
    sound.ToggleSetup();
    EXPECT_TRUE(sound.IsSetupVisible());
    EXPECT_EQ(parent, &bar);
    sound.ToggleSetup();
    EXPECT_FALSE(visible);
    // With no hooks installed, showing does nothing and the setup reports hidden.
    TConSonarSound::InstallUi({});
    sound.ShowSetup(true);
    EXPECT_FALSE(sound.IsSetupVisible());
}
