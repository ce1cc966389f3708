#pragma once

// TConSetup: node discovery for the Setup application. Registered on node 255, it watches the
// alive messages that reach the console and makes one plain head object for every node it has
// not seen yet (the console's own fixed nodes excepted). It relays their events with the node
// number and answers, by node number, what each learned, and runs the programming operations
// and the configuration dialog on them.

#include "core/con_head.h"

#include <QPointer>

#include <array>

// What the Setup form asks about a node; every answer is empty, 0 or false for a node that has
// not been heard.
class TSetupNodeQuery
{
public:
    virtual ~TSetupNodeQuery() = default;
    virtual TVersionInfo GetVersionInfo(TNodes nd) = 0;
    virtual TFpgaVersionInfo GetFpgaVersionInfo(TNodes nd) = 0;
    virtual int GetBoardType(TNodes nd) = 0;
    virtual QString GetTypeName(TNodes nd) = 0;
    virtual bool HasUserCfg(TNodes nd) = 0;
    virtual bool FirmwareUpToDate(TNodes nd) = 0;
    virtual bool HasFpgaVersion(TNodes nd) = 0;
    virtual bool FpgaUpToDate(TNodes nd) = 0;
    virtual bool HasDaughterFpgaVersion(TNodes nd) = 0;
    virtual bool DaughterFpgaUpToDate(TNodes nd) = 0;
    virtual bool BinFileExists(TNodes nd) = 0;
    virtual bool FpgaFileExists(TNodes nd) = 0;
    virtual bool DaughterFpgaFileExists(TNodes nd) = 0;
};

class TConSetup : public TConHead, public TSetupNodeQuery
{
    Q_OBJECT
public:
    static constexpr TRemoteConnectTypes SetupConnectType = 6;

    explicit TConSetup(QObject* owner = nullptr);
    ~TConSetup() override;

    // On: node 255, priority 0, may always send. Off: leaves the exchange first, then
    // deactivates and frees every discovered object.
    void SetActive(bool Value) override;
    // Alives discover their sender; nothing else of the head protocol runs here.
    void Write(const TConMsgView& Msg) override;
    void SendParams() override {}

    static bool IsExcluded(TNodes nd);   // the console's own fixed nodes
    TConHead* Discovered(TNodes nd) const { return heads[nd]; }

    // --- queries ----------------------------------------------------------------------------
    TVersionInfo GetVersionInfo(TNodes nd) override;
    TFpgaVersionInfo GetFpgaVersionInfo(TNodes nd) override;
    uint32_t GetCpuId(TNodes nd);           // the version word
    uint32_t GetProgramLength(TNodes nd);   // the second word
    uint16_t GetChecksum(TNodes nd);
    int GetBoardType(TNodes nd) override;
    QString GetTypeName(TNodes nd) override;
    bool HasUserCfg(TNodes nd) override;
    bool FirmwareUpToDate(TNodes nd) override;
    bool HasFpgaVersion(TNodes nd) override;
    bool FpgaUpToDate(TNodes nd) override;
    bool HasDaughterFpgaVersion(TNodes nd) override;
    bool DaughterFpgaUpToDate(TNodes nd) override;
    bool BinFileExists(TNodes nd) override;
    bool FpgaFileExists(TNodes nd) override;
    bool DaughterFpgaFileExists(TNodes nd) override;

    // --- actions on the node's object (False without one) ----------------------------------
    bool EditConfig(TNodes nd);
    bool ProgramHead(TNodes nd);   // with confirmation
    bool ChangeNode(TNodes nd, TNodes NewNode);
    bool ChangeBoardType(TNodes nd, int NewType);
    bool ProgramBoot(TNodes nd, const QString& FileName);
    bool ProgramMainFpga(TNodes nd);   // with confirmation
    bool ProgramDaughterFpga(TNodes nd);
    // Every master forgets its node's records and all nodes are rebooted; the list then
    // fills again from the alives that follow. Nothing without a connection.
    void RebuildNodeList();

private:
    void discover(TNodes nd);
    void freeDiscovered();

    std::array<QPointer<TConHead>, 256> heads;
};
