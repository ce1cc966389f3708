#include "media/alsa_midi_out.h"
#include "support/pump.h"

#include <QFileInfo>

#include <alsa/asoundlib.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sequencer client of the test's own with one writable port: the synthesizer stand-in.
class Receiver
{
public:
    Receiver()
    {
        if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
            seq = nullptr;
            return;
        }
        port = snd_seq_create_simple_port(seq, "test synth", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~Receiver()
    {
        if (seq)
            snd_seq_close(seq);
    }
    bool ok() const { return seq && port >= 0; }
    int client() const { return snd_seq_client_id(seq); }

    // Takes what has arrived: each note event as (status, note, velocity).
    void drain()
    {
        snd_seq_event_t* ev = nullptr;
        while (snd_seq_event_input(seq, &ev) >= 0 && ev) {
            if (ev->type == SND_SEQ_EVENT_NOTEON)
                got.push_back({0x90 | ev->data.note.channel, ev->data.note.note, ev->data.note.velocity});
            else if (ev->type == SND_SEQ_EVENT_NOTEOFF)
                got.push_back({0x80 | ev->data.note.channel, ev->data.note.note, ev->data.note.velocity});
        }
    }

    std::vector<std::vector<int>> got;
    snd_seq_t* seq = nullptr;
    int port = -1;
};

} // namespace

TEST(SonarSound, AlsaSequencerDeliversNotes)
{
    if (!QFileInfo::exists(QLatin1String(AlsaMidiOut::SequencerDevice)))
        GTEST_SKIP() << "no ALSA sequencer on this machine (" << AlsaMidiOut::SequencerDevice << " is missing)";
    Receiver synth;
    if (!synth.ok())
        GTEST_SKIP() << "the ALSA sequencer refuses a client here";

    AlsaMidiOut out(synth.client(), synth.port);
    ASSERT_TRUE(out.Open()) << out.Status().toStdString();
    out.ShortMsg(0x90, 60, 100);
    out.ShortMsg(0x80, 61, 0);
    EXPECT_TRUE(TestSupport::pumpUntil([&] {
        synth.drain();
        return synth.got.size() >= 2;
    }));
    EXPECT_EQ(synth.got, (std::vector<std::vector<int>>{{0x90, 60, 100}, {0x80, 61, 0}}));
    out.Close();
    EXPECT_FALSE(out.IsOpen());
}

TEST(SonarSound, AlsaOutputWithoutDestinationFailsWithReason)
{
    AlsaMidiOut out(-1);
    if (out.Open()) {
        out.Close();
        GTEST_SKIP() << "this machine has a MIDI synthesizer or port";
    }
    EXPECT_FALSE(out.IsOpen());
    EXPECT_FALSE(out.Status().isEmpty());
    out.ShortMsg(0x90, 60, 100);   // harmless while closed
    out.Reset();
}
