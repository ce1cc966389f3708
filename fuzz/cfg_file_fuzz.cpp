// A node's configuration file (".UserBBCfg") loaded into its configuration dialog: only a whole
// block of the head's own type replaces the working copy, and its communication settings go
// through the Comms Setup dialog and back without touching the bytes it carries through.
//
// Input: the head type and generic subtype of the dialog's working copy, then the file.

#include "core/head_records.h"
#include "fuzz_support.h"
#include "links/dialogs/basic_user_cfg_setup_form.h"
#include "links/dialogs/comms_setup.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

// The font library keeps what it loads for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureAppOf<QApplication>();   // the dialogs are widgets

    Fuzz::Input in(data, size);
    TBasicUserCfgSetupForm form;
    form.Cfg.Bytes.fill(0x5A);
    form.Cfg.Bytes[TUserCfg::HeadTypeAt] = in.u8();
    form.Cfg.Bytes[TUserCfg::GenericSubtypeAt] = in.u8();
    const TUserCfg before = form.Cfg;
    const QByteArrayView file = in.rest();
    const QString name = Fuzz::MemoryFile(file);
    TBasicUserCfgSetupForm::SetCfgFileChoice([&name](QWidget*, bool) { return name; });

    if (form.LoadCfgFile())
        FUZZ_CHECK(std::memcmp(form.Cfg.Bytes.data(), file.data(), form.Cfg.Bytes.size()) == 0);
    else
        FUZZ_CHECK(form.Cfg.Bytes == before.Bytes);
    TBasicUserCfgSetupForm::SetCfgFileChoice({});

    TfrmCommsSetup::TRecord rec;
    std::copy_n(form.Cfg.Bytes.begin() + CommsSlots::First, CommsSlots::Size, rec.begin());
    TfrmCommsSetup comms;
    comms.SetRecord(rec, form.Cfg.GenericSubtype());
    comms.accept();
    const TfrmCommsSetup::TRecord once = comms.Record();
    for (int i = 1; i < CommsSlots::Size; i += 2)
        FUZZ_CHECK(once[size_t(i)] == rec[size_t(i)]);
    // What OK wrote reads back as the same choices.
    TfrmCommsSetup again;
    again.SetRecord(once, form.Cfg.GenericSubtype());
    again.accept();
    FUZZ_CHECK(again.Record() == once);
    return 0;
}
