// TConHead: reprogramming a head's flash, configuration, bootstrap and FPGA, and the checks of
// its firmware files. Each step waits for the head's acknowledge with the event loop running;
// a step that fails ends the operation before anything more is sent, so the head is never
// left half-programmed without the operator being told.

#include "core/con_head.h"

#include "core/bin_files.h"
#include "core/con_exchange.h"
#include "core/core_prompts.h"
#include "core/program_image.h"
#include "core/registry_ctrl.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// Flash blocks are numbered 128 to a sector, so sectors 3-5 start at block 384 and sector 6 at
// block 768.
constexpr uint16_t ProgramFirstBlock = 384;   // sectors 3-5
constexpr uint16_t ProgramFirstSector = 3, ProgramSectors = 3;
constexpr uint16_t CfgSector = 6, CfgFirstBlock = 768;   // also the bootstrap staging copy
constexpr uint16_t FpgaEndBlock = 0xFFFF;
constexpr int BlockSize = TProgramImage::BlockSize;
// Whole message lengths over the 15-byte header: a sector or block number (2); that number and a
// block; a version record (11); a target byte (1); target, block number, checksum and block (4
// plus the block); target and a 32-bit user code (5).
constexpr int EraseSectorMsgSize = 17, ProgBlockMsgSize = 17 + BlockSize, ChangeVersionMsgSize = 26;
constexpr int FpgaEraseMsgSize = 16, FpgaProgramMsgSize = 19 + BlockSize, UserCodeMsgSize = 20;

// File-wide, so it holds for every head at once; PrgSession sets and clears it, and
// ProgrammingBusy reports it.
bool consoleProgramming = false;   // one operation at a time in the console

// Used in the user-code message text, where any target other than 1-3 reads "Null".
QString targetName(uint8_t Target)
{
    switch (Target) {
    case 1: return QStringLiteral("Flash");
    case 2: return QStringLiteral("Fpga");
    case 3: return QStringLiteral("DaughterFpga");
    default: return QStringLiteral("Null");
    }
}

// "Erase Flash", "Program Fpga", "Erase Daughter Fpga" ...
QString targetText(const char* Verb, uint8_t Target)
{
    // Any target other than 2 and 3 reads as Flash here.
    const char* what = Target == 2 ? "Fpga" : Target == 3 ? "Daughter Fpga" : "Flash";
    return QStringLiteral("%1 %2").arg(QLatin1String(Verb), QLatin1String(what));
}

} // namespace

// Holds the console's one programming operation for its scope. The head may be destroyed
// while a step waits; afterwards nothing of it may be touched.
class TConHead::PrgSession
{
public:
    explicit PrgSession(TConHead* h) : head(h)
    {
        // A refused session keeps owns false: ok() is false, and the destructor leaves the running
        // operation's flag alone.
        if (consoleProgramming) {
            h->prgInfo(QStringLiteral("Programming in progress"), 0, 0);
            return;
        }
        // A nested event loop inside a delivery would let the exchange's walk run again.
        if (TBasicConExchange* ex = h->Connection(); ex && ex->Delivering()) {
            h->DebugOut("Programming of %d refused inside a message delivery", int(h->Node()));
            return;
        }
        consoleProgramming = true;
        owns = true;
        h->prgRunning = true;
        // prgAborted is cleared so that an earlier abort does not end this operation at its first
        // wait.
        h->prgAborted = false;
    }
    ~PrgSession()
    {
        if (!owns)
            return;
        consoleProgramming = false;
        // head is a QPointer, null once the head is destroyed, so in that case only the
        // console-wide flag is cleared.
        if (head) {
            head->prgRunning = false;
            head->prgAborted = false;
        }
    }
    PrgSession(const PrgSession&) = delete;
    PrgSession& operator=(const PrgSession&) = delete;

    bool ok() const { return owns; }
    bool alive() const { return !head.isNull(); }
    // A destroyed head counts as aborted, so callers stop before touching it.
    bool aborted() const { return !head || head->prgAborted; }

private:
    QPointer<TConHead> head;
    bool owns = false;
};

// The shared timeouts, starting from the struct's defaults; a change applies to all heads at once.
TConHead::TPrgTimeouts TConHead::PrgTimeouts;

bool TConHead::ProgrammingBusy()
{
    return consoleProgramming;
}

void TConHead::ClearPrgAck()
{
    // Drops both the last acknowledge and any still queued for a wait.
    prgAck = {};
    prgAcks.clear();
}

void TConHead::prgInfo(const QString& S, uint16_t pmin, uint16_t pmax)
{
    if (OnPrgInfo)
        OnPrgInfo(this, Node(), S, pmin, pmax);
}

void TConHead::prgProgress(uint16_t curr)
{
    if (OnPrgProgress)
        OnPrgProgress(this, Node(), curr);
}

void TConHead::PrgDone(uint16_t Code)
{
    if (OnPrgAck)
        OnPrgAck(this, Node(), TPrgReplyRec{TPrgAckCode::PrgDone, Code});
}

void TConHead::abortProgramming()
{
    // Acts once per operation, and only while one runs on this head.
    if (!prgRunning || prgAborted)
        return;
    prgAborted = true;
    prgInfo(QStringLiteral("Programming aborted"), 0, 0);
    // Quitting the running wait lets it see prgAborted now instead of at its deadline.
    if (prgLoop)
        prgLoop->quit();
}

// Each pass runs a nested event loop until a timer at the remaining deadline fires or prgLoop is
// quit, then checks the queue again. A negative timeout counts as 0: a queued acknowledge is still
// returned, otherwise pwTimeout comes at once. Acknowledges are taken oldest first. A head
// destroyed during the loop gives pwAborted without any member being touched.
TConHead::TPrgWait TConHead::WaitPrgAck(int TimeoutMs, TPrgReplyRec& Ack)
{
    const QDeadlineTimer deadline(std::max(0, TimeoutMs));
    const QPointer<TConHead> self(this);
    while (!prgAborted && prgAcks.empty() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer timer;
        bool timerFired = false;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timerFired = true;
            loop.quit();
        });
        timer.start(std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime())));
        prgLoop = &loop;
        loop.exec();
        if (!self)
            return pwAborted;
        prgLoop = nullptr;
        // Neither an acknowledge nor the deadline ended it: the console is closing down.
        if (prgAcks.empty() && !prgAborted && !timerFired)
            abortProgramming();
    }
    if (prgAborted)
        return pwAborted;
    if (prgAcks.empty())
        return pwTimeout;
    Ack = prgAcks.front();
    prgAcks.pop_front();
    return pwAck;
}

bool TConHead::sendPrg(TConMsg& Msg)
{
    // Clearing first means a late acknowledge of an earlier step is not taken as the reply to this
    // one. When the head may not send, nothing goes out, and the next wait runs to its timeout
    // unless it is aborted.
    prgAcks.clear();
    if (!CanSend())
        return false;
    SendToHead(Msg);
    return true;
}

namespace {
// A programming message to the head nd.
TConMsg prgMessage(uint8_t Type, int Length, TNodes nd)
{
    // The length goes into both the buffer size and the header.
    TConMsg m{uint16_t(Length)};
    InitMsgHeader(m, uint16_t(Length), nd);
    SetMsgType(m, Type, nd);
    return m;
}
} // namespace

// --- flash -----------------------------------------------------------------------------------

bool TConHead::eraseSectors(PrgSession&, TNodes nd, uint16_t First, uint16_t Count)
{
    // Reports the sector range; for example, First 3 and Count 3 give 3 to 5.
    prgInfo(QStringLiteral("Erase"), First, uint16_t(First + Count - 1));
    for (uint16_t sector = First; sector < First + Count; ++sector) {
        prgProgress(sector);
        TConMsg m = prgMessage(mtEraseSector, EraseSectorMsgSize, nd);
        m.setU16(ConMsgHeaderSize, sector);
        sendPrg(m);
        TPrgReplyRec ack;
        switch (WaitPrgAck(PrgTimeouts.EraseSector, ack)) {
        case pwAborted:
            return false;
        case pwTimeout:
            prgInfo(QStringLiteral("Erase Failed !"), sector, 0);
            return false;
        case pwAck:
            break;
        }
        // Only an erase acknowledge passes; any other code ends the operation before the next
        // sector is erased.
        if (ack.Code != PrgErase) {
            prgInfo(QStringLiteral("Bad Reply To Erase Sector"), ack.Value, 0);
            return false;
        }
        prgInfo(QStringLiteral("Erase Sector"), ack.Value, 0);
    }
    prgInfo(QStringLiteral("Erase Done"), 0, 100);
    return true;
}

bool TConHead::programImageBlocks(PrgSession&, TProgramImage& Image, uint16_t First, const char* Step,
                                  const char* Failed, const char* BadReply)
{
    uint16_t block = First;
    TProgramImage::TBlock data;
    // Rewind starts at the image's first block even if the image was read before.
    Image.Rewind();
    // Blocks are numbered on from First, with one message and one acknowledge each; only a block
    // acknowledge lets the next one go out.
    while (Image.GetBlock(data)) {
        prgProgress(block);
        TConMsg m = prgMessage(mtProgBlock, ProgBlockMsgSize, Node());
        m.setU16(ConMsgHeaderSize, block);
        m.setBytes(ConMsgHeaderSize + 2, data.data(), data.size());
        sendPrg(m);
        TPrgReplyRec ack;
        switch (WaitPrgAck(PrgTimeouts.Block, ack)) {
        case pwAborted:
            return false;
        case pwTimeout:
            prgInfo(QLatin1String(Failed), block, 0);
            return false;
        case pwAck:
            break;
        }
        if (ack.Code != PrgBlk) {
            prgInfo(QLatin1String(BadReply), block, 0);
            return false;
        }
        prgInfo(QLatin1String(Step), ack.Value, 0);
        ++block;
    }
    return true;
}

bool TConHead::loadImage(const QString& Path, int Kind, TProgramImage& Image)
{
    if (Image.Load(Path, Kind))
        return true;
    // The load error goes both to the debug output and to the operator.
    DebugOut(Image.Error());
    CorePrompts().Tell(Image.Error(), QStringLiteral("Program"), TCorePrompts::pkError);
    return false;
}

bool TConHead::ProgramHead(bool Confirm)
{
    PrgSession s(this);
    // The session holds for all of programHead, which changeVersion also calls inside its own
    // session.
    return s.ok() && programHead(s, Confirm);
}

bool TConHead::programHead(PrgSession& S, bool Confirm)
{
    const TVersionInfo headRec = VersionInfo();
    // A head without a connection, a configuration or a nonzero Second is not programmed.
    if (!Connection() || !HasUserCfg || headRec.Second == 0)
        return false;
    const QString name = GetBinFileName();
    if (name.isEmpty())
        return false;
    const QString path = GetBinPath() + name;
    const TNodes nd = Node();
    if (Confirm) {
        const bool ok = CorePrompts().Ask(QStringLiteral("Program Node %1 with %2 ?").arg(nd).arg(path),
                                          TCorePrompts::pkConfirmation, TCorePrompts::pbOkCancel);
        if (!ok || S.aborted())
            return false;
    }
    if (!QFileInfo(path).isFile()) {
        CorePrompts().Tell(QStringLiteral("File ") + path + QStringLiteral(" Not found"), QStringLiteral("Program"),
                           TCorePrompts::pkInformation);
        return false;
    }
    // The image kind comes from the head type, the node and configuration byte 76, as in
    // CheckBinFile and FirmwareKind.
    const int kind = BinFiles::FirmwareKindOf(GetHeadType(), nd, UserCfg().Bytes[76]).ImageKind;
    TProgramImage image;
    if (!loadImage(path, kind, image) || S.aborted())
        return false;
    const int type = headRec.HeadType();
    const int fileVersion = image.Record().FirmwareVersion();
    // Only with Confirm, and only for head types 10, 11 and 15, does a file older than the head's
    // firmware prompt first.
    if (Confirm && (type == 10 || type == 11 || type == 15) && fileVersion < headRec.FirmwareVersion()) {
        const QString q = QStringLiteral("WARNING Head Version %1 is later than File Version %2, Continue?")
                              .arg(headRec.FirmwareVersion())
                              .arg(fileVersion);
        if (!CorePrompts().Ask(q, TCorePrompts::pkWarning, TCorePrompts::pbOkCancel) || S.aborted())
            return false;
    }
    // The program sectors are erased only after every question is answered and the image is
    // loaded, so a refusal leaves the flash untouched.
    if (!eraseSectors(S, nd, ProgramFirstSector, ProgramSectors))
        return false;
    TVersionInfo patched = VersionInfo();
    image.PatchRecord(patched, kind == 3);
    // The reported range for an image of 100 blocks is 384 to 484.
    prgInfo(QStringLiteral("Prog"), ProgramFirstBlock, uint16_t(ProgramFirstBlock + image.BlockCount()));
    if (!programImageBlocks(S, image, ProgramFirstBlock, "Prog Block", "Failed to program Block",
                            "Bad Reply To program Block"))
        return false;
    // OnPrgAck with code 5 and value 0 marks flash programming done; the configuration uses value
    // 1.
    PrgDone(0);
    prgInfo(QStringLiteral("Prog Done"), 0, 100);
    return true;
}

bool TConHead::ProgramCfg()
{
    // Checked before the session is taken, so a head without a configuration does not hold the
    // console's one operation.
    if (!Connection() || !HasUserCfg)
        return false;
    PrgSession s(this);
    if (!s.ok() || !eraseSectors(s, Node(), CfgSector, 1))
        return false;
    prgInfo(QStringLiteral("Prog Cfg"), CfgFirstBlock, CfgFirstBlock + 1);
    const TUserCfg cfg = UserCfg();
    // The 250-byte configuration goes as block 768 with 128 bytes and block 769 with 122, in
    // messages of 145 and 139 bytes.
    for (int i = 0; i < 2; ++i) {
        const uint16_t block = uint16_t(CfgFirstBlock + i);
        const int n = i == 0 ? BlockSize : HeadRec::UserCfgSize - BlockSize;   // 128, then 122
        prgProgress(block);
        prgInfo(QStringLiteral("Prog Cfg Block"), block, 0);
        TConMsg m = prgMessage(mtProgBlock, ConMsgHeaderSize + 2 + n, Node());
        m.setU16(ConMsgHeaderSize, block);
        m.setBytes(ConMsgHeaderSize + 2, cfg.Bytes.data() + i * BlockSize, size_t(n));
        sendPrg(m);
        TPrgReplyRec ack;
        const TPrgWait w = WaitPrgAck(PrgTimeouts.Block, ack);
        if (w == pwAborted)
            return false;
        // A refused block must not be followed by a reboot into a half-written block.
        if (w == pwTimeout || ack.Code == PrgError) {
            prgInfo(QStringLiteral("Failed to program Cfg"), block, 0);
            return false;
        }
    }
    PrgDone(1);
    prgInfo(QStringLiteral("Prog Cfg Done"), 0, 100);
    // The stored configuration counts as absent until the head reports one again; the reboot
    // follows, which is done only as master (see RebootNode).
    HasUserCfg = false;
    RebootNode(Node());
    return true;
}

bool TConHead::ProgramBoot(const QString& FileName)
{
    const int type = GetHeadType();
    // Only head types up to 6 take a bootstrap.
    if (!Connection() || !HasUserCfg || type > 6)
        return false;
    PrgSession s(this);
    if (!s.ok())
        return false;
    if (!QFileInfo(FileName).isFile()) {
        CorePrompts().Tell(QStringLiteral("File ") + FileName + QStringLiteral(" Not found"), QStringLiteral("Program"),
                           TCorePrompts::pkInformation);
        return false;
    }
    const TNodes nd = Node();
    if (!CorePrompts().Ask(QStringLiteral("Program Bootstrap on Node %1 with %2 ?").arg(nd).arg(FileName),
                           TCorePrompts::pkConfirmation, TCorePrompts::pbOkCancel)
        || s.aborted())
        return false;
    TProgramImage image;
    // The bootstrap copy is staged in sector 6, the configuration's sector, which is erased first.
    if (!loadImage(FileName, 1, image) || s.aborted() || !eraseSectors(s, nd, CfgSector, 1))
        return false;
    prgInfo(QStringLiteral("Prog Boot Copy"), CfgFirstBlock, uint16_t(CfgFirstBlock + image.BlockCount()));
    if (!programImageBlocks(s, image, CfgFirstBlock, "Prog Boot Copy Block", "Failed to program Boot Block",
                            "Bad Reply To program Boot Block"))
        return false;
    prgInfo(QStringLiteral("Prog Boot Copy Done"), 0, 100);
    // Declining the update still counts as success, since the staged copy was written; only an
    // abort in the meantime makes the result false.
    if (!CorePrompts().Ask(
            QStringLiteral("Program Bootstrap on Node %1 with %2 was OK, Update the bootstrap ?").arg(nd).arg(FileName),
            TCorePrompts::pkConfirmation, TCorePrompts::pbOkCancel))
        return !s.aborted();
    if (s.aborted())
        return false;
    prgInfo(QStringLiteral("Waiting for Boot Update"), 0, 100);
    // A header-only message asks for the update and waits with the BootUpdate timeout.
    TConMsg m = prgMessage(mtCopyBootBlk, ConMsgHeaderSize, nd);
    sendPrg(m);
    TPrgReplyRec ack;
    const TPrgWait w = WaitPrgAck(PrgTimeouts.BootUpdate, ack);
    if (w == pwAborted)
        return false;
    // Any acknowledge other than PrgError counts as done.
    if (w == pwTimeout || ack.Code == PrgError) {
        prgInfo(QStringLiteral("Failed to Update Boot"), ack.Value, 0);
        return false;
    }
    prgInfo(QStringLiteral("Boot Update Done"), 0, 100);
    return true;
}

bool TConHead::ChangeNode(TNodes NewNode)
{
    if (!Connection())
        return false;
    PrgSession s(this);
    if (!s.ok())
        return false;
    TVersionInfo rec = VersionInfo();
    // Only the node field changes; the rest of the stored record goes as it is.
    rec.Node = NewNode;
    return changeVersion(s, rec);
}

bool TConHead::ChangeBoardType(int NewType)
{
    if (!Connection())
        return false;
    // The type sits in bits 8-11 of the version word, so only 0 to 15 fits; a bad value is refused
    // before the session is taken.
    if (NewType < 0 || NewType > 15) {
        CorePrompts().Tell(QStringLiteral("Board type %1 is not one of 0 to 15; nothing was sent").arg(NewType),
                           QStringLiteral("Change Board Type"), TCorePrompts::pkError);
        return false;
    }
    PrgSession s(this);
    if (!s.ok())
        return false;
    TVersionInfo rec = VersionInfo();
    SetImageType(rec.Version, NewType);
    return changeVersion(s, rec);
}

bool TConHead::changeVersion(PrgSession& S, const TVersionInfo& NewRec)
{
    const TVersionInfo old = VersionInfo();
    // A head reporting Second 0 takes the record directly, except at the console's own node, where
    // the change is refused.
    const bool noSecond = old.Second == 0;
    if (noSecond && Node() == NodeConsole)
        return false;
    // The record is stored first because programHead reads the stored record again.
    setVersionInfo(NewRec);
    if (!noSecond && !BinFiles::IsDirectChangeKind(FirmwareKind())) {
        if (programHead(S, true))
            return true;
        // A change that did not reach the head must not ride along with the next "Program".
        if (S.alive())
            setVersionInfo(old);
        return false;
    }
    // Direct-change kinds and heads with Second 0 get the record in one message, and no
    // acknowledge is awaited.
    TConMsg m = prgMessage(mtChangeVersionData, ChangeVersionMsgSize, Node());
    NewRec.encode(m.data() + ConMsgHeaderSize);
    SendToHead(m);
    return true;
}

// --- FPGA ------------------------------------------------------------------------------------

bool TConHead::eraseFpga(PrgSession&, uint8_t Target)
{
    const QString text = targetText("Erase", Target);
    // The step count only sets the reported range: 15 for either FPGA target, otherwise 19 for
    // head type 11 and 11 for the rest.
    const uint16_t steps = Target == 2 || Target == 3 ? 15 : GetHeadType() == 11 ? 19 : 11;
    prgInfo(text, 0, steps);
    TConMsg m = prgMessage(mtFpgaErase, FpgaEraseMsgSize, Node());
    m.setU8(ConMsgHeaderSize, Target);
    sendPrg(m);
    TPrgReplyRec ack;
    // Each wait gets a full FpgaErase timeout, so an erase may run longer as long as progress
    // acknowledges keep coming; codes other than progress and erase are passed over.
    for (;;) {
        switch (WaitPrgAck(PrgTimeouts.FpgaErase, ack)) {
        case pwAborted:
            return false;
        case pwTimeout:
            prgInfo(QStringLiteral("Erase Failed TMO"), 0, 0);
            return false;
        case pwAck:
            break;
        }
        if (ack.Code == PrgErase)
            break;
        if (ack.Code == PrgEraseProgress)
            prgProgress(ack.Value);
    }
    prgInfo(text + QStringLiteral(" Sector"), ack.Value, 0);
    prgInfo(text + QStringLiteral(" Done"), 0, 100);
    return true;
}

bool TConHead::programUserCode(PrgSession&, uint32_t Code, uint8_t Target)
{
    // For example, target 2 reads "Prog Dev Fpga UC=" followed by the code as eight hex digits.
    const QString text = QString::asprintf("Prog Dev %s UC=%.8x", qPrintable(targetName(Target)), Code);
    prgInfo(text, 0, 1);
    TConMsg m = prgMessage(mtFpgaProgramUserCode, UserCodeMsgSize, Node());
    m.setU8(ConMsgHeaderSize, Target);
    m.setU32(ConMsgHeaderSize + 1, Code);
    sendPrg(m);
    TPrgReplyRec ack;
    // Only a block acknowledge passes; PrgError and a timeout both end it with the bad-reply text.
    const TPrgWait w = waitBlockAck(PrgTimeouts.UserCode, ack);
    if (w == pwAborted)
        return false;
    if (w == pwAck && ack.Code == PrgBlk) {
        prgInfo(text, ack.Value, 0);
        return true;
    }
    prgInfo(QStringLiteral("Bad Reply To program Block"), 1, 0);
    return false;
}

// Waits for a block acknowledge (code 2 or 7), passing over other codes, until the deadline.
TConHead::TPrgWait TConHead::waitBlockAck(int TimeoutMs, TPrgReplyRec& Ack)
{
    // One deadline covers all passes, so codes passed over do not restart the time. Once it has
    // run out, the wait returns a queued acknowledge or pwTimeout at once.
    const QDeadlineTimer deadline(std::max(0, TimeoutMs));
    for (;;) {
        const TPrgWait w = WaitPrgAck(int(std::max<qint64>(0, deadline.remainingTime())), Ack);
        if (w != pwAck || Ack.Code == PrgBlk || Ack.Code == PrgError)
            return w;
    }
}

bool TConHead::programFpgaImage(PrgSession& S, const QByteArray& Image, uint8_t Target)
{
    // The user code is today's DateCode, written after the erase and before any block.
    if (!eraseFpga(S, Target) || !programUserCode(S, DateCode(DoubleToDateTime(GetNow()).date()), Target))
        return false;
    const QString text = targetText("Program", Target);
    // Blocks round up: a 300-byte image is 3 blocks, with the last 44 bytes padded by 84 zeros.
    const int blocks = int((Image.size() + BlockSize - 1) / BlockSize);
    prgInfo(text, 0, uint16_t(blocks));
    TConMsg m = prgMessage(mtFpgaProgram, FpgaProgramMsgSize, Node());
    // One message is reused for every block: the target stays, while the block number at 16, the
    // checksum at 18 and the data from 19 are rewritten each time.
    m.setU8(ConMsgHeaderSize, Target);
    for (int i = 0; i < blocks; ++i) {
        prgProgress(uint16_t(i));
        std::array<uint8_t, BlockSize> data{};   // a short last block goes zero-padded
        const qsizetype n = std::min<qsizetype>(BlockSize, Image.size() - qsizetype(i) * BlockSize);
        std::copy_n(Image.constData() + qsizetype(i) * BlockSize, n, data.begin());
        // The checksum is the 8-bit sum of all 128 bytes, padding included.
        uint8_t sum = 0;
        for (const uint8_t b : data)
            sum = uint8_t(sum + b);
        m.setU16(ConMsgHeaderSize + 1, uint16_t(i));
        m.setU8(ConMsgHeaderSize + 3, sum);
        m.setBytes(ConMsgHeaderSize + 4, data.data(), data.size());
        sendPrg(m);
        TPrgReplyRec ack;
        switch (waitBlockAck(PrgTimeouts.Block, ack)) {
        case pwAborted:
            return false;
        case pwTimeout:
            prgInfo(QStringLiteral("Failed to program Block TMO"), uint16_t(i), 0);
            return false;
        case pwAck:
            break;
        }
        // A block acknowledge passes; PrgError stops before the next block.
        if (ack.Code == PrgError) {
            prgInfo(QStringLiteral("Bad Reply To program Block"), uint16_t(i), 0);
            return false;
        }
        prgInfo(text + QStringLiteral(" Block"), ack.Value, 0);
    }
    // The end marker goes out with the last block's data still in the message.
    m.setU16(ConMsgHeaderSize + 1, FpgaEndBlock);   // the end: no acknowledge follows
    sendPrg(m);
    prgInfo(text + QStringLiteral(" Done"), 0, 100);
    return true;
}

bool TConHead::ProgramFpgaFile(const QString& FileName, uint8_t Target)
{
    if (!Connection())
        return false;
    PrgSession s(this);
    if (!s.ok())
        return false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        CorePrompts().Tell(QStringLiteral("Cannot read %1: %2").arg(FileName, f.errorString()), QStringLiteral("Program"),
                           TCorePrompts::pkError);
        return false;
    }
    const QByteArray image = f.readAll();
    // The limit of 65535 blocks (8388480 bytes) keeps every block number below the end marker
    // 0xFFFF.
    if (f.error() != QFileDevice::NoError || image.isEmpty() || image.size() > qsizetype(FpgaEndBlock) * BlockSize) {
        CorePrompts().Tell(QStringLiteral("%1 is empty, unreadable or too large").arg(FileName), QStringLiteral("Program"),
                           TCorePrompts::pkError);
        return false;
    }
    return programFpgaImage(s, image, Target);
}

bool TConHead::ProgramFpga(const QString& FileName, uint8_t Target, bool Confirm)
{
    if (FileName.isEmpty() || !Connection())
        return false;
    PrgSession s(this);
    if (!s.ok())
        return false;
    const QString path = GetBinPath() + FileName;
    if (Confirm
        && (!CorePrompts().Ask(QStringLiteral("Are you sure you want to Program Fpga with ") + path + QStringLiteral("?"),
                               TCorePrompts::pkConfirmation, TCorePrompts::pbYesNo)
            || s.aborted()))
        return false;
    // The whole file is read and checked before the FPGA is erased.
    QByteArray image;
    QString error;
    // An unreadable or malformed hex file stops the operation before anything is sent.
    if (!LoadHexFile(path, image, error)) {
        DebugOut(error);
        CorePrompts().Tell(error, QStringLiteral("Program"), TCorePrompts::pkError);
        return false;
    }
    // An abort during loading ends it here.
    return !s.aborted() && programFpgaImage(s, image, Target);
}

bool TConHead::ProgramMainFpga(bool Confirm)
{
    return ProgramFpga(GetFpgaFileName(), 2, Confirm);
}

bool TConHead::ProgramDaughterFpga()
{
    // The daughter FPGA is always confirmed first.
    return ProgramFpga(GetDaughterFpgaFileName(), 3, true);
}

uint32_t TConHead::DateCode(const QDate& Day)
{
    // The date's decimal digits are read as hex, so they appear unchanged in the code's hex form;
    // eight digits fit in 32 bits.
    return Day.toString(QStringLiteral("ddMMyyyy")).toUInt(nullptr, 16);
}

// --- firmware files --------------------------------------------------------------------------

int TConHead::FirmwareKind() const
{
    return BinFiles::FirmwareKindOf(GetHeadType(), Node(), UserCfg().Bytes[76]).Kind;
}

QString TConHead::GetBinPath()
{
    // The hook may replace the path. The separator is added after the hook runs, so for example
    // "bins" becomes "bins/".
    QString path = BinFiles::BinPath(RegCtrl);
    if (OnUseBinPath)
        OnUseBinPath(this, Node(), path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString TConHead::GetBinFileName() const
{
    return BinFiles::ProgramFileName(RegCtrl, GetHeadType(), Node(), UserCfg());
}

QString TConHead::GetFpgaFileName() const
{
    return BinFiles::FpgaFileName(RegCtrl, GetHeadType(), UserCfg().GenericSubtype());
}

QString TConHead::GetDaughterFpgaFileName() const
{
    return BinFiles::DaughterFpgaFileName(RegCtrl, GetHeadType(), UserCfg().GenericSubtype());
}

namespace {
bool fileIn(const QString& Folder, const QString& Name)
{
    // An empty name counts as no file, so the folder alone is never taken for one.
    return !Name.isEmpty() && QFileInfo(Folder + Name).isFile();
}
} // namespace

bool TConHead::BinFileExists()
{
    return fileIn(GetBinPath(), GetBinFileName());
}

bool TConHead::FpgaFileExists()
{
    return fileIn(GetBinPath(), GetFpgaFileName());
}

bool TConHead::DaughterFpgaFileExists()
{
    return fileIn(GetBinPath(), GetDaughterFpgaFileName());
}

QString TConHead::GetTypeName() const
{
    return BinFiles::TypeName(RegCtrl, GetHeadType(), UserCfg().GenericSubtype());
}

void TConHead::CheckBinFile()
{
    // The file counts as OK when there is nothing to compare: no registry, Second 0, no name or no
    // file.
    BinFileOk = true;
    const TVersionInfo head = VersionInfo();
    const QString name = GetBinFileName();
    if (!RegCtrl || head.Second == 0 || name.isEmpty())
        return;
    const QString path = GetBinPath() + name;
    if (!QFileInfo(path).isFile())
        return;
    const BinFiles::TFirmwareKind kind = BinFiles::FirmwareKindOf(GetHeadType(), Node(), UserCfg().Bytes[76]);
    TProgramImage image;
    if (!image.Load(path, kind.ImageKind))
        DebugOut(image.Error());
    const uint32_t second = image.Record().Second;
    // A file for another Second, or one whose record gives 0, does not match.
    if (second == 0 || second != head.Second) {
        BinFileOk = false;
        return;
    }
    TVersionInfo patched = head;
    // The head matches when its checksum equals that of its record patched with the file's image.
    image.PatchRecord(patched, BinFiles::IsDirectChangeKind(kind.Kind));
    BinFileOk = head.Checksum == patched.Checksum;
}

bool TConHead::FpgaFileMatches(const TFpgaVersionInfo& Ver, const QString& FileName) const
{
    if (FileName.isEmpty())
        return false;
    if (!QFileInfo::exists(FileName))
        return true;
    QByteArray image;
    QString error;
    if (!LoadHexFile(FileName, image, error)) {
        DebugOut(error);
        return false;
    }
    // Blocks round up, so 300 bytes give 3; both the count and the 16-bit byte sum must match.
    const auto blocks = (image.size() + BlockSize - 1) / BlockSize;
    return blocks == Ver.BlockCount() && ByteSum16(image) == Ver.ByteSum();
}

bool TConHead::CheckFpgaFile()
{
    const QString name = GetFpgaFileName();
    // No file name means no match.
    return !name.isEmpty() && FpgaFileMatches(FpgaVersion(), GetBinPath() + name);
}

bool TConHead::CheckDaughterFpgaFile()
{
    const QString name = GetDaughterFpgaFileName();
    return !name.isEmpty() && FpgaFileMatches(daughterFpga, GetBinPath() + name);
}
