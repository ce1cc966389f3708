#include "media/alsa_midi_out.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <alsa/asoundlib.h>

namespace {
Q_LOGGING_CATEGORY(lcMidi, "velkor.media.midi", QtInfoMsg)

constexpr unsigned WritableCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
constexpr unsigned SoundingTypes = SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_MIDI_GM
    | SND_SEQ_PORT_TYPE_MIDI_GS | SND_SEQ_PORT_TYPE_MIDI_XG | SND_SEQ_PORT_TYPE_MIDI_MT32
    | SND_SEQ_PORT_TYPE_MIDI_GM2 | SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER;
constexpr int AllNotesOff = 123, AllSoundOff = 120;
} // namespace

AlsaMidiOut::AlsaMidiOut(int DestClient, int DestPort) : destClient(DestClient), destPort(DestPort) {}

AlsaMidiOut::~AlsaMidiOut()
{
    Close();
}

void AlsaMidiOut::Install()
{
    MidiOut::InstallFactory([] { return std::make_unique<AlsaMidiOut>(); });
}

bool AlsaMidiOut::fail(const QString& Why)
{
    status = Why;
    qCDebug(lcMidi).noquote() << "MIDI out:" << Why;
    Close();
    return false;
}

bool AlsaMidiOut::Open()
{
    if (seq)
        return true;
    // Checked first: the library would print its own complaint to stderr.
    if (!QFileInfo::exists(QLatin1String(SequencerDevice)))
        return fail(QStringLiteral("no MIDI sequencer (%1 is missing)").arg(QLatin1String(SequencerDevice)));
    if (const int err = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0); err < 0) {
        seq = nullptr;
        return fail(QStringLiteral("cannot open the MIDI sequencer: %1").arg(QString::fromLocal8Bit(snd_strerror(err))));
    }
    snd_seq_set_client_name(seq, "Velkor");
    port = snd_seq_create_simple_port(seq, "Sonar sound", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0)
        return fail(QStringLiteral("cannot create a MIDI port: %1").arg(QString::fromLocal8Bit(snd_strerror(port))));
    if (destClient < 0 && !findDestination())
        return fail(QStringLiteral("no MIDI synthesizer or port to play on"));
    if (const int err = snd_seq_connect_to(seq, port, destClient, destPort); err < 0)
        return fail(QStringLiteral("cannot connect to MIDI port %1:%2: %3")
                        .arg(destClient)
                        .arg(destPort)
                        .arg(QString::fromLocal8Bit(snd_strerror(err))));
    status.clear();
    return true;
}

bool AlsaMidiOut::findDestination()
{
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* info;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&info);
    const int self = snd_seq_client_id(seq);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        const QString name = QString::fromLocal8Bit(snd_seq_client_info_get_name(client));
        if (id == self || id == SND_SEQ_CLIENT_SYSTEM || name.startsWith(QLatin1String("Midi Through")))
            continue;
        snd_seq_port_info_set_client(info, id);
        snd_seq_port_info_set_port(info, -1);
        while (snd_seq_query_next_port(seq, info) >= 0) {
            if ((snd_seq_port_info_get_capability(info) & WritableCaps) != WritableCaps
                || !(snd_seq_port_info_get_type(info) & SoundingTypes))
                continue;
            destClient = id;
            destPort = snd_seq_port_info_get_port(info);
            return true;
        }
    }
    return false;
}

void AlsaMidiOut::ShortMsg(uint8_t Status, uint8_t Data1, uint8_t Data2)
{
    if (!seq)
        return;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_seq_ev_set_source(&ev, port);
    snd_seq_ev_set_subs(&ev);
    snd_seq_ev_set_direct(&ev);
    const int channel = Status & 0x0F;
    const uint8_t d1 = Data1 & 0x7F, d2 = Data2 & 0x7F;
    switch (Status & 0xF0) {
    case 0x80: snd_seq_ev_set_noteoff(&ev, channel, d1, d2); break;
    case 0x90: snd_seq_ev_set_noteon(&ev, channel, d1, d2); break;
    case 0xB0: snd_seq_ev_set_controller(&ev, channel, d1, d2); break;
    case 0xC0: snd_seq_ev_set_pgmchange(&ev, channel, d1); break;
    default: return;
    }
    snd_seq_event_output_direct(seq, &ev);
}

void AlsaMidiOut::Reset()
{
    for (uint8_t channel = 0; channel < 16; ++channel) {
        ShortMsg(uint8_t(0xB0 | channel), AllNotesOff, 0);
        ShortMsg(uint8_t(0xB0 | channel), AllSoundOff, 0);
    }
}

void AlsaMidiOut::Close()
{
    if (!seq)
        return;
    snd_seq_close(seq);
    seq = nullptr;
    port = -1;
}
