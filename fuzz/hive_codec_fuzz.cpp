// Registry text as a hand-edited settings file brings it: REGEDIT4, version 5.00 or UTF-16LE.
// A text that is refused leaves the hive untouched; one that is taken writes out and reads back
// to the very same text.

#include "fuzz_support.h"
#include "platform/hive_codec.h"
#include "platform/reg_tree.h"

using namespace Registry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    RegHive hive;
    HiveError err;
    if (!HiveCodec::read(text, hive, &err)) {
        FUZZ_CHECK(err.isError());
        FUZZ_CHECK(hive.changeCount() == 0);
        return 0;
    }
    FUZZ_CHECK(!err.isError());

    QString why;
    const QByteArray written = HiveCodec::write(hive, &why);
    FUZZ_CHECK(!written.isEmpty());   // whatever was read can be saved
    RegHive again;
    FUZZ_CHECK(HiveCodec::read(written, again, &err));
    FUZZ_CHECK(HiveCodec::write(again) == written);

    // One key alone, as an export writes it, reads back into a fresh hive as well.
    for (int r = 0; r < RootCount; ++r) {
        const std::vector<RegKey*> subs = hive.root(Root(r))->subKeys();
        if (subs.empty())
            continue;
        const QByteArray one = HiveCodec::writeKey(hive, Root(r), subs.front()->name(), &why);
        FUZZ_CHECK(!one.isEmpty());
        RegHive single;
        FUZZ_CHECK(HiveCodec::read(one, single, &err));
        break;
    }
    return 0;
}
