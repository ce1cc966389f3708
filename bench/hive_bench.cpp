// Load and save of a settings hive of 20,000 values: the codec alone, and the hive file with its
// lock, temporary file, fsync and rename; and the opening of files of many value deletions.

#include "bench_app.h"
#include "platform/hive_codec.h"
#include "platform/hive_file.h"
#include "platform/reg_tree.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace Registry;

constexpr int KeyCount = 400;
constexpr int ValuesPerKey = 50;

// Mixed as settings are: texts, numbers, flags, placements, a few larger blocks and lists.
void fill(RegHive& h)
{
    for (int k = 0; k < KeyCount; ++k) {
        RegKey* key = h.openKey(Root::CurrentUser,
                                QStringLiteral("Software\\Brantel\\Velkor\\Apps\\App%1\\Pane%2")
                                    .arg(k / 20).arg(k % 20), true);
        for (int v = 0; v < ValuesPerKey; ++v) {
            const QString name = QStringLiteral("Setting%1").arg(v);
            switch (v % 6) {
            case 0:
                key->setValue(name, REG_SZ, RegValue::textData(QStringLiteral("C:\\Logs\\run %1 \"a\"").arg(v)));
                break;
            case 1:
                key->setValue(name, REG_DWORD, RegValue::dwordData(uint32_t(k * 1000 + v)));
                break;
            case 2:
                key->setValue(name, REG_BINARY, QByteArray(1, char(v & 1)));
                break;
            case 3:
                key->setValue(name, REG_BINARY, QByteArray(16, char(k)));
                break;
            case 4:
                key->setValue(name, REG_BINARY, QByteArray(v % 12 == 4 ? 200 : 8, char(v)));
                break;
            default:
                key->setValue(name, v % 12 == 5 ? REG_MULTI_SZ : REG_SZ,
                              RegValue::textData(QStringLiteral("1,2,3,4,5,6,7,8")));
                break;
            }
        }
    }
}

const QByteArray& hiveText()
{
    static const QByteArray text = [] {
        RegHive h;
        fill(h);
        return HiveCodec::write(h);
    }();
    return text;
}

void BM_HiveCodecSave(benchmark::State& state)
{
    RegHive h;
    fill(h);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = HiveCodec::write(h);
        bytes = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["values"] = KeyCount * ValuesPerKey;
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_HiveCodecSave)->Unit(benchmark::kMillisecond);

void BM_HiveCodecLoad(benchmark::State& state)
{
    const QByteArray& text = hiveText();
    for (auto _ : state) {
        RegHive h;
        const bool ok = HiveCodec::read(text, h);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["values"] = KeyCount * ValuesPerKey;
}
BENCHMARK(BM_HiveCodecLoad)->Unit(benchmark::kMillisecond);

// Writes Text as a hive file and opens it once per iteration.
void openHiveTextRepeatedly(benchmark::State& state, const QByteArray& Text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velkor.reg"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Text) != Text.size()) {
        state.SkipWithError("cannot write the hive");
        return;
    }
    f.close();
    for (auto _ : state) {
        RegHive h;
        HiveFile file(h);
        file.open(path);
        benchmark::DoNotOptimize(file.mode());
    }
}

void BM_HiveFileOpen(benchmark::State& state)
{
    ensureBenchApp();
    openHiveTextRepeatedly(state, hiveText());
}
BENCHMARK(BM_HiveFileOpen)->Unit(benchmark::kMillisecond);

void BM_HiveFileSave(benchmark::State& state)
{
    ensureBenchApp();
    QTemporaryDir dir;
    RegHive h;
    HiveFile file(h);
    file.open(dir.filePath(QStringLiteral("Velkor.reg")));
    fill(h);
    uint32_t n = 0;
    for (auto _ : state) {
        h.root(Root::CurrentUser)->setValue(QStringLiteral("Tick"), REG_DWORD, RegValue::dwordData(++n));
        if (!file.saveNow()) {
            state.SkipWithError("save failed");
            return;
        }
    }
}
BENCHMARK(BM_HiveFileSave)->Unit(benchmark::kMillisecond);

// A settings file of n values of one key followed by the deletion of each, oldest first: opening
// grows with the file, not with its square.
void BM_HiveFileOpenDeletions(benchmark::State& state)
{
    ensureBenchApp();
    const int n = int(state.range(0));
    QByteArray text("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brantel\\Velkor]\r\n");
    for (int i = 0; i < n; ++i)
        text += "\"" + QByteArray::number(i) + "\"=\"\"\r\n";
    for (int i = 0; i < n; ++i)
        text += "\"" + QByteArray::number(i) + "\"=-\r\n";
    openHiveTextRepeatedly(state, text);
    state.counters["values"] = n;
    state.counters["file_bytes"] = double(text.size());
}
BENCHMARK(BM_HiveFileOpenDeletions)->Arg(15000)->Arg(40000)->Arg(150000)->Arg(300000)->Unit(benchmark::kMillisecond);

} // namespace
