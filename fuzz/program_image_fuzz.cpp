// Firmware files brought for node programming: a binary image of one of the three kinds, and an
// Intel-hex (".mcs") FPGA image. A file is refused with a reason or gives blocks that hold all of
// it and nothing more; the identity record patched into an image reads back as patched.
//
// Input: an option byte (bits 0-1 the image kind, bit 2 zero the node, bit 3 a hex file), the
// head's 11-byte identity record, then the file.

#include "core/program_image.h"
#include "fuzz_support.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::EnsureApp();
    Fuzz::Input in(data, size);
    const uint8_t opts = in.u8();
    uint8_t rec[11] = {};
    const QByteArrayView recBytes = in.take(sizeof rec);
    std::memcpy(rec, recBytes.data(), size_t(recBytes.size()));
    const QString name = Fuzz::MemoryFile(in.rest());

    if (opts & 8) {
        QByteArray image;
        QString error;
        if (LoadHexFile(name, image, error))
            FUZZ_CHECK(image.size() <= 65535 * TProgramImage::BlockSize);
        else
            FUZZ_CHECK(!error.isEmpty());
        return 0;
    }

    TProgramImage img;
    if (!img.Load(name, opts & 3)) {
        FUZZ_CHECK(!img.Loaded() && !img.Error().isEmpty());
        return 0;
    }
    FUZZ_CHECK(img.Size() > 0 && img.Size() <= TProgramImage::MaxSize);
    FUZZ_CHECK(img.RecordOffset() >= 0 && img.RecordOffset() + 11 <= img.Size());

    TVersionInfo head = TVersionInfo::decode(rec, sizeof rec);
    img.PatchRecord(head, opts & 4);
    const TVersionInfo patched = img.Record();
    FUZZ_CHECK(patched.Version == head.Version && patched.Second == head.Second &&
               patched.Checksum == head.Checksum && patched.Node == head.Node);

    // The blocks carry the image and zeros only, in an even count.
    QByteArray sent;
    TProgramImage::TBlock block;
    int blocks = 0;
    for (img.Rewind(); img.GetBlock(block); ++blocks) {
        FUZZ_CHECK(blocks <= img.BlockCount());
        sent.append(reinterpret_cast<const char*>(block.data()), TProgramImage::BlockSize);
    }
    FUZZ_CHECK(blocks % 2 == 0);
    FUZZ_CHECK(sent.left(img.Size()) == img.Bytes());
    for (qsizetype i = img.Size(); i < sent.size(); ++i)
        FUZZ_CHECK(sent[i] == 0);
    return 0;
}
