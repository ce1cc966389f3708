// Colour schemes as the settings hold them, edited by hand or brought from another machine:
// any number of values under the scheme key, of any type and size. The sonar colours list
// them, select each one, build the colour table and save the scheme back.
//
// Input: values, each a name (a length byte and Latin-1 bytes), a type byte and data (a 16-bit
// length and the bytes).

#include "core/registry_ctrl.h"
#include "fuzz_support.h"
#include "platform/reg_tree.h"
#include "widgets/son_cols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Registry::RegHive hive;
    TRegistryCtrl store(nullptr, &hive);
    store.SetRegPath(QStringLiteral("\\Software\\Fuzz"));
    Registry::RegKey* key = hive.openKey(Registry::Root::CurrentUser,
                                         QStringLiteral("Software\\Fuzz\\") + QLatin1String(TSonCols::Key), true);

    Fuzz::Input in(data, size);
    while (!in.empty()) {
        const QString name = QString::fromLatin1(in.take(in.u8()));
        const uint32_t type = in.u8() & 7;
        key->setValue(name, type, in.chunk().toByteArray());
    }

    TSonCols cols;
    cols.AttachRegistry(&store, 0);
    const int n = int(cols.SchemeNames().size());
    FUZZ_CHECK(n > 0);
    for (int i = 0; i < n && i < 64; ++i) {
        cols.SelectScheme(i);
        FUZZ_CHECK(cols.CurrentIndex() >= 0 && cols.CurrentIndex() < n);
        cols.SetVBeam(true);
        cols.SetVBeam(false);
        cols.SaveScheme(i);
        FUZZ_CHECK(cols.Table().size() == 256);
    }
    cols.SaveSchemeAs(QStringLiteral("Saved"));
    cols.DeleteScheme(cols.IndexOfScheme(QStringLiteral("Saved")));
    return 0;
}
