/*
 * Checks TProgramImage, which loads a firmware file of a given kind (1, 2 or 3 here), refuses
 * sizes it cannot use, serves the bytes as 128-byte blocks through Rewind and GetBlock, and reads
 * and patches a version record whose place depends on the kind. It also checks the SetImageType
 * and ImageTypeOf bit helpers and LoadHexFile. LoadHexFile turns Intel hex text into an image
 * filled with 0xFF, or returns false with an error naming the file and the line.
 */
#include "firmware_fixture.h"

#include "core/program_image.h"

#include <gtest/gtest.h>

using namespace FirmwareFixture;

namespace {

// Rewinds first and then drains GetBlock, so calling it twice shows that Rewind starts the block
// sequence over.
std::vector<TProgramImage::TBlock> allBlocks(TProgramImage& img)
{
    std::vector<TProgramImage::TBlock> out;
    TProgramImage::TBlock b;
    img.Rewind();
    while (img.GetBlock(b))
        out.push_back(b);
    return out;
}

// Fields in record order: version word, second word, 16-bit checksum, node.
TVersionInfo rec(uint32_t version, uint32_t second, uint16_t checksum, uint8_t node)
{
    return {version, second, checksum, node};
}

} // namespace

TEST(ProgramImage, FilesThatAreNotLoaded)
{
    Files files;
    struct Case {
        const char* name;
        int size;
        int kind;
        bool loads;
        const char* why;
    };
    // The cases are each size edge: an empty file and anything over 49152 bytes are refused, and
    // the least accepted size is 11, 16 and 155 bytes for kinds 1, 2 and 3.
    const Case cases[] = {
        {"empty.bin", 0, 2, false, "is empty"},
        {"over.bin", 49153, 2, false, "is larger than 49152 bytes"},
        {"full.bin", 49152, 2, true, ""},
        {"boot10.bin", 10, 1, false, "too short"},
        {"boot11.bin", 11, 1, true, ""},
        {"prog15.bin", 15, 2, false, "too short"},
        {"prog16.bin", 16, 2, true, ""},
        {"gen154.bin", 154, 3, false, "too short"},
        {"gen155.bin", 155, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.write(c.name, QByteArray(c.size, 'x'));
        TProgramImage img(path, c.kind);
        EXPECT_EQ(img.Loaded(), c.loads);
        // A refused image names its path and reason in Error and gives no blocks.
        if (!c.loads) {
            EXPECT_TRUE(img.Error().contains(path)) << img.Error().toStdString();
            EXPECT_TRUE(img.Error().contains(c.why)) << img.Error().toStdString();
            TProgramImage::TBlock b;
            EXPECT_FALSE(img.GetBlock(b));
        }
    }
    TProgramImage missing(files.path("missing.bin"), 2);
    EXPECT_FALSE(missing.Loaded());
    // A file that does not exist fails with an error starting "Cannot read" plus its path.
    EXPECT_TRUE(missing.Error().startsWith("Cannot read " + files.path("missing.bin")));
}

TEST(ProgramImage, AnOddBlockCountGetsAZeroBlock)
{
    struct Case {
        int size, blocks, sent;
    };
    // Blocks are 128 bytes, and an odd count gets one more all-zero block. So 300 bytes take 3
    // blocks and 4 are sent, 512 bytes take 4 and 4 are sent, and both 128 and 16 bytes take 1
    // block and 2 are sent.
    for (const Case c : {Case{300, 3, 4}, Case{512, 4, 4}, Case{128, 1, 2}, Case{16, 1, 2}}) {
        SCOPED_TRACE(c.size);
        TProgramImage img;
        const QByteArray bytes = makeImage(c.size, 2, rec(0x105, 7, 1, 2));
        ASSERT_TRUE(img.LoadBytes(bytes, 2));
        EXPECT_EQ(img.BlockCount(), c.blocks);
        const auto blocks = allBlocks(img);
        ASSERT_EQ(int(blocks.size()), c.sent);
        QByteArray sent;
        for (const auto& b : blocks)
            sent.append(reinterpret_cast<const char*>(b.data()), int(b.size()));
        EXPECT_EQ(sent.left(c.size), bytes);
        EXPECT_EQ(sent.mid(c.size), QByteArray(c.sent * 128 - c.size, 0));   // padding and pad block are zero
        EXPECT_EQ(int(allBlocks(img).size()), c.sent);   // Rewind starts over
    }
}

TEST(ProgramImage, GenericImageRecordRewrittenAtLoad)
{
    // For kind 3 the 11-byte record sits at 144 to 154: version at 144, second word at 148,
    // checksum at 152 and node at 154. Loading writes the file size into the second word and 0
    // into the node, then recomputes the checksum.
    QByteArray bytes = makeImage(1000, 3, rec(0x0F03, 0x11111111, 0xABCD, 9));
    TProgramImage img;
    ASSERT_TRUE(img.LoadBytes(bytes, 3));

    const TVersionInfo r = img.Record();
    EXPECT_EQ(img.RecordOffset(), 144);
    EXPECT_EQ(r.Version, 0x0F03u);
    EXPECT_EQ(r.Second, 1000u);   // the file size
    EXPECT_EQ(r.Node, 0);
    // The checksum is the two's complement of the sum of the file with second word and node
    // rewritten and the old checksum still in place.
    LE::put32(reinterpret_cast<uint8_t*>(bytes.data()) + 148, 1000);
    bytes[154] = 0;
    EXPECT_EQ(r.Checksum, uint16_t(-sum16(bytes)));
    EXPECT_EQ(img.Checksum(), r.Checksum);
    // Bytes before and after the record are left as they were.
    EXPECT_EQ(img.Bytes().left(144), bytes.left(144));
    EXPECT_EQ(img.Bytes().mid(155), bytes.mid(155));
}

TEST(ProgramImage, PatchRecordMovesTheChecksumByWhatChanged)
{
    struct Case {
        const char* what;
        TVersionInfo head;
        bool zeroNode;
        TVersionInfo expect;   // the patched record, as written into the image
    };
    // In every case the second word stays the file's 0x1000. For the transponder row the checksum
    // moves by type 0A−01 = 9 plus node 6−5 = 1, giving 0x200A.
    const TVersionInfo file = rec(0x0105, 0x1000, 0x2000, 5);
    const Case cases[] = {
        // version bytes 07-05 and 11-01, node 20-5: 0x2000 + 2 + 16 + 15
        {"sonar", rec(0x1107, 0x999, 0x4444, 20), false, rec(0x1107, 0x1000, 0x2021, 20)},
        {"sonar, zero node", rec(0x1107, 0x999, 0x4444, 20), true, rec(0x1107, 0x1000, 0x2012, 0)},
        // type 15 keeps the file's firmware number: only the type byte moves (0F-01)
        {"generic", rec(0x0F09, 0x999, 0, 5), false, rec(0x0F05, 0x1000, 0x200E, 5)},
        {"transponder", rec(0x0A20, 0x999, 0, 6), false, rec(0x0A05, 0x1000, 0x200A, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProgramImage img;
        ASSERT_TRUE(img.LoadBytes(makeImage(600, 2, file), 2));
        TVersionInfo head = c.head;
        // The patched record comes back through head and is also written into the image, so both
        // are checked.
        img.PatchRecord(head, c.zeroNode);
        EXPECT_EQ(head.Version, c.expect.Version);
        EXPECT_EQ(head.Second, c.expect.Second);
        EXPECT_EQ(head.Checksum, c.expect.Checksum);
        EXPECT_EQ(head.Node, c.expect.Node);
        const TVersionInfo inImage = img.Record();
        EXPECT_EQ(inImage.Version, c.expect.Version);
        EXPECT_EQ(inImage.Checksum, c.expect.Checksum);
        EXPECT_EQ(inImage.Node, c.expect.Node);
    }
}

TEST(ProgramImage, BootstrapRecordIsAtTheEnd)
{
    TProgramImage img;
    // For kind 1 the record is the last 11 bytes, so 300 − 11 = 289.
    ASSERT_TRUE(img.LoadBytes(makeImage(300, 1, rec(0x0203, 4, 5, 6)), 1));
    EXPECT_EQ(img.RecordOffset(), 289);
    EXPECT_EQ(img.Record().Version, 0x0203u);
    EXPECT_EQ(img.Record().Node, 6);
}

TEST(ProgramImage, ImageTypeBits)
{
    // Both calls keep every bit outside 8 to 12 unchanged.
    uint32_t w = 0x20F05;
    SetImageType(w, 1);
    EXPECT_EQ(w, 0x21105u);   // type in bits 8-11, bit 12 set, the rest kept
    EXPECT_EQ(ImageTypeOf(w), 1);
    SetImageType(w, 0x1F);    // only four bits fit
    EXPECT_EQ(ImageTypeOf(w), 15);
    EXPECT_EQ(w & 0xFFFFE0FFu, 0x20005u);
}

// --- Intel hex -------------------------------------------------------------------------------

TEST(IntelHex, DataEndingAt0x10234FillsTo0x10400)
{
    // The first data lies at 0 to 15. After hexUpper(1) the second lies at 0x10230, so the data
    // ends at 0x10234 and the image is filled up to 0x10400. Gaps and the tail are 0xFF, and a
    // line starting with ';' is skipped.
    Files files;
    const QByteArray text = hexData(0x0000, bytesFrom(16, 1)) + hexUpper(1) + hexData(0x0230, bytesFrom(4, 0xA0))
                            + "; a comment line is skipped\r\n" + hexEnd();
    QByteArray image;
    QString error;
    ASSERT_TRUE(LoadHexFile(files.write("fpga.hex", text), image, error)) << error.toStdString();
    ASSERT_EQ(image.size(), 0x10400);
    EXPECT_EQ(image.left(16), bytesFrom(16, 1));
    EXPECT_EQ(image.mid(0x10230, 4), bytesFrom(4, 0xA0));
    EXPECT_EQ(image.mid(16, 0x10230 - 16), QByteArray(0x10230 - 16, char(0xFF)));
    EXPECT_EQ(image.mid(0x10234), QByteArray(0x10400 - 0x10234, char(0xFF)));
}

TEST(IntelHex, OutOfOrderRecordsAndFillLength)
{
    // hexFill(256) sets the rounding: the highest data ends at 0x128, which gives 512 bytes. An
    // empty data record is accepted, records after the end-of-file record are ignored, and the
    // .mcs name loads the same way.
    Files files;
    // The highest record comes first: the buffer must still be sized by it.
    const QByteArray text = hexFill(256) + hexData(0x0120, bytesFrom(8, 0x40)) + hexData(0x0000, bytesFrom(4, 1))
                            + hexData(0x0010, {}) + hexEnd() + hexData(0x4000, bytesFrom(4, 9));   // after the end: ignored
    QByteArray image;
    QString error;
    for (const char* name : {"fpga.hex", "fpga.mcs"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadHexFile(files.write(name, text), image, error)) << error.toStdString();
        ASSERT_EQ(image.size(), 512);   // 0x128 rounded up to 256
        EXPECT_EQ(image.mid(0x120, 8), bytesFrom(8, 0x40));
        EXPECT_EQ(image.left(4), bytesFrom(4, 1));
        EXPECT_EQ(image.at(4), char(0xFF));
    }
}

TEST(IntelHex, RefusalsNameTheLine)
{
    // Each refusal returns false, empties the output ("left over" must be cleared) and sets the
    // error to the path, a space and "line N: reason".
    Files files;
    const QByteArray good = hexData(0, bytesFrom(4, 1));
    QByteArray badSum = good;
    // size−3 is the last checksum digit, because the line ends in CR LF. Changing it breaks the
    // checksum while keeping every digit valid hex.
    badSum[badSum.size() - 3] = badSum[badSum.size() - 3] == '0' ? '1' : '0';
    QByteArray badDigit = good;
    badDigit[11] = 'G';
    struct Case {
        const char* what;
        QByteArray text;
        QString expect;
    };
    // 8388480 is 65535 × 128. hexUpper(0x80) puts data at 8388608, past that limit. In the last
    // row the data ends at 0x7FFF04, which is within the limit, but rounding to the 0x8000 fill
    // length makes 8388608 bytes.
    const Case cases[] = {
        {"count disagrees", good + ":0500000001020304EE\r\n" + hexEnd(), "line 2: byte count 5 disagrees with 4 data bytes"},
        {"non-hex digit", good + badDigit + hexEnd(), "line 2: non-hex digit at column 12"},
        {"bad checksum", good + good + badSum + hexEnd(), "line 3: bad checksum"},
        {"type 02", good + hexRecord(0x02, 0, QByteArray::fromHex("1000")) + hexEnd(), "line 2: record type 02 not supported"},
        {"type 05", hexRecord(0x05, 0, bytesFrom(4, 0)) + hexEnd(), "line 1: record type 05 not supported"},
        {"fill 0", good + hexFill(0) + hexEnd(), "line 2: fill length 0"},
        {"short record", good + ":0000\r\n" + hexEnd(), "line 2: record too short or odd number of digits"},
        {"no end", good + good, "line 2: no end-of-file record"},
        {"beyond 65535 blocks", hexUpper(0x80) + hexData(0, bytesFrom(4, 0)) + hexEnd(), "line 2: data beyond 8388480 bytes"},
        {"rounded beyond", hexFill(0x8000) + hexUpper(0x7F) + hexData(0xFF00, bytesFrom(4, 0)) + hexEnd(),
         "line 4: image of 8388608 bytes is larger than 8388480"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = files.write("bad.hex", c.text);
        QByteArray image("left over");
        QString error;
        EXPECT_FALSE(LoadHexFile(path, image, error));
        EXPECT_EQ(error, path + " " + c.expect);
        EXPECT_TRUE(image.isEmpty());
    }
    QByteArray image;
    QString error;
    EXPECT_FALSE(LoadHexFile(files.path("none.hex"), image, error));
    EXPECT_TRUE(error.startsWith("Cannot read " + files.path("none.hex")));
}
