// The "Set Video Source" dialog: the lists with twins numbered, each stored name finding its
// item, the compressor kept while compression is off, and Cancel changing nothing, neither the
// settings nor the pane's video.

#include "instruments/capture_source/video_config.h"
#include "instruments/capture_source/video_config_dialog.h"

#include "../video_sim/video3d_sim_fixture.h"

#include "shell/tools/video_tool.h"
#include "support/test_video_devices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace CaptureSourceDialogTest {

// The lists from names the test gives, put back as they were at the end.
struct ScriptedLists
{
    // Each list is captured by value, so the lambda keeps its own copy after the constructor's
    // arguments are gone and returns that same list every time the category is enumerated.
    ScriptedLists(QStringList Sources, QStringList Compressors, QStringList Formats)
    {
        VideoConfig::SetEnumerator(VideoConfig::vcSources, [Sources] { return Sources; });
        VideoConfig::SetEnumerator(VideoConfig::vcCompressors, [Compressors] { return Compressors; });
        VideoConfig::SetEnumerator(VideoConfig::vcFormats, [Formats] { return Formats; });
    }
    // Resets every category from 0 up to CategoryCount, not only the three the constructor set, so
    // no scripted enumerator outlives this object.
    ~ScriptedLists()
    {
        for (int c = 0; c < VideoConfig::CategoryCount; ++c)
            VideoConfig::SetEnumerator(VideoConfig::TCategory(c), nullptr);
    }
};

// Installs a test device set for the scope of this object and installs nullptr when it is
// destroyed, in the same way ScriptedLists resets the enumerators.
struct InstalledCameras
{
    explicit InstalledCameras(TVideoDevices* Devices) { TVideoDevices::Install(Devices); }
    ~InstalledCameras() { TVideoDevices::Install(nullptr); }
};

// Runs ShowVideoConfig on Config; Act works the dialog once it shows and presses a button.
bool runDialog(TVidConfig& Config, const std::function<void(TfrmVideoConfig&)>& Act)
{
    bool acted = false;
    // A zero-delay timer runs only once events are processed, which the test relies on
    // ShowVideoConfig doing while the dialog is open; if the lambda never runs, acted stays false
    // and the EXPECT below fails.
    QTimer::singleShot(0, [&] {
        // Takes the first visible TfrmVideoConfig among the top-level widgets; the return stops
        // after one, so Act runs at most once per call.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmVideoConfig*>(w); d && d->isVisible()) {
                acted = true;
                Act(*d);
                return;
            }
    });
    // The tests expect true after OK and false after Cancel.
    const bool ok = ShowVideoConfig(Config);
    EXPECT_TRUE(acted);
    return ok;
}

// Five devices: three named "N", one "Other" and one whose name is only blanks, which is left out.
TEST(CaptureSourceDialog, TwinsAreNumberedAndBlanksLeftOut)
{
    TestSupport::TTestVideoDevices cams;
    cams.Add(QStringLiteral("N"), {QSize(320, 240), QSize(640, 480)}, QSize(320, 240));
    cams.Add(QStringLiteral("Other"), {QSize(640, 480)}, QSize(640, 480));
    cams.Add(QStringLiteral("N"), {QSize(800, 600)}, QSize(800, 600));
    cams.Add(QStringLiteral("  "), {}, std::nullopt);
    cams.Add(QStringLiteral("N"), {}, std::nullopt);
    InstalledCameras installed(&cams);

    // Twins keep their order of appearance: the first "N" stays plain, and the later ones get "
    // (2)" and " (3)", counted among the kept devices only.
    EXPECT_EQ(VideoSourceNames(true), (QStringList{"N", "Other", "N (2)", "N (3)"}));
    const TCapDeviceList& list = VideoConfig::List(VideoConfig::vcSources);
    ASSERT_EQ(list.size(), 4);
    // The numbering is only in the shown names; the fourth entry's FriendlyName is still the bare
    // "N".
    EXPECT_EQ(list[3].FriendlyName, QStringLiteral("N"));
    // Every format the sources offer, each once; the capture tool's compressors.
    EXPECT_EQ(VideoFormatNames(true), (QStringList{"RGB32 320x240", "RGB32 640x480", "RGB32 800x600"}));
    // The trailing space in "DIB " is part of the name. No ScriptedLists is set up in this test,
    // so these come from the installed tools.
    EXPECT_EQ(VideoCompressorNames(true), (QStringList{"MJPG", "DIB "}));
    EXPECT_TRUE(cams.captures.empty()) << "the formats' captures are closed again";

    // A list is enumerated again only when asked or empty.
    cams.Drop(1);
    // Drop(1) removes "Other". With false the cached list of four is returned unchanged; with true
    // the devices are enumerated again, and the three twins are numbered as before.
    EXPECT_EQ(VideoSourceNames(false).size(), 4);
    EXPECT_EQ(VideoSourceNames(true), (QStringList{"N", "N (2)", "N (3)"}));
}

TEST(CaptureSourceDialog, StoredNamesFindTheirItemsIgnoringCaseElseTheFirst)
{
    struct Case
    {
        const char* source;
        const char* compressor;
        const char* format;
        const char* shownSource;
        const char* shownCompressor;
        const char* shownFormat;
    };
    // The first case matches names written in another case. In the second, "Cam (2)" matches no
    // source, so the first one, "Cam A", is shown. In the third, empty names pick the first item
    // of every list.
    const std::vector<Case> cases = {
        {"cam b", "dib ", "yuyv 640x480", "Cam B", "DIB ", "YUYV 640x480"},
        {"Cam (2)", "MJPG", "RGB32 800x600", "Cam A", "MJPG", "RGB32 800x600"},
        {"", "", "", "Cam A", "MJPG", "RGB32 320x240"},
    };
    for (const Case& k : cases) {
        // Made inside the loop, so each case starts from fresh enumerators and its destructor
        // resets them before the next case.
        ScriptedLists lists({"Cam A", "Cam B"}, {"MJPG", "DIB "}, {"RGB32 320x240", "YUYV 640x480", "RGB32 800x600"});
        TVidConfig config;
        config.SourceName = QString::fromLatin1(k.source);
        config.CompressorName = QString::fromLatin1(k.compressor);
        config.FormatName = QString::fromLatin1(k.format);
        config.CompressorEnabled = true;
        TfrmVideoConfig d;
        // FormCreate fills the combo boxes from config without showing the dialog, so the picks
        // can be read at once.
        d.FormCreate(config);
        EXPECT_EQ(d.cbVSources->currentText(), QLatin1String(k.shownSource)) << k.source;
        EXPECT_EQ(d.cbVComps->currentText(), QLatin1String(k.shownCompressor)) << k.compressor;
        EXPECT_EQ(d.cbVFormat->currentText(), QLatin1String(k.shownFormat)) << k.format;
    }

    // A stored format is found whatever the sources hold, none included.
    ScriptedLists lists({}, {}, {"RGB32 320x240", "YUYV 640x480"});
    TVidConfig config;
    config.FormatName = QStringLiteral("YUYV 640x480");
    TfrmVideoConfig d;
    d.FormCreate(config);
    // Index 1 is "YUYV 640x480", found even though the source list is empty.
    EXPECT_EQ(d.cbVFormat->currentIndex(), 1);
    EXPECT_EQ(d.cbVSources->count(), 0);
    EXPECT_FALSE(d.cbVComps->isEnabled()) << "no compressor to pick";
}

TEST(CaptureSourceDialog, CompressionOffKeepsTheOldCompressor)
{
    ScriptedLists lists({"Cam A", "Cam B"}, {"MJPG", "DIB "}, {"RGB32 320x240"});
    TVidConfig config;
    config.SourceName = QStringLiteral("Cam A");
    // "XVID" is not in the scripted list; the test expects it to survive OK because compression is
    // off.
    config.CompressorName = QStringLiteral("XVID");
    config.CompressorEnabled = false;
    EXPECT_TRUE(runDialog(config, [](TfrmVideoConfig& d) {
        // The box is disabled, yet setCurrentIndex still changes its pick from code; the test
        // checks that this pick is not stored.
        EXPECT_FALSE(d.cbVComps->isEnabled());
        d.cbVSources->setCurrentIndex(1);
        d.cbVComps->setCurrentIndex(1);
        d.btnOK->click();
    }));
    EXPECT_EQ(config.SourceName, QStringLiteral("Cam B"));
    // The stored format was empty, so the first item of the list was picked and OK stores it.
    EXPECT_EQ(config.FormatName, QStringLiteral("RGB32 320x240"));
    EXPECT_EQ(config.CompressorName, QStringLiteral("XVID"));
    EXPECT_FALSE(config.CompressorEnabled);

    // "Enable" turns the list on; its pick is then stored.
    EXPECT_TRUE(runDialog(config, [](TfrmVideoConfig& d) {
        // Compression was stored off by the first run, so this click turns it on.
        d.cbCompEnable->click();
        EXPECT_TRUE(d.cbVComps->isEnabled());
        d.cbVComps->setCurrentIndex(1);
        d.btnOK->click();
    }));
    EXPECT_EQ(config.CompressorName, QStringLiteral("DIB "));
    EXPECT_TRUE(config.CompressorEnabled);
}

TEST(CaptureSourceDialog, CancelChangesNothing)
{
    ScriptedLists lists({"Cam A", "Cam B"}, {"MJPG", "DIB "}, {"RGB32 320x240"});
    TVidConfig config;
    config.SourceName = QStringLiteral("Cam A");
    config.CompressorName = QStringLiteral("MJPG");
    config.CompressorEnabled = true;
    // Changes the source and toggles compression before Cancel, so any leak from either would show
    // in the checks below.
    EXPECT_FALSE(runDialog(config, [](TfrmVideoConfig& d) {
        d.cbVSources->setCurrentIndex(1);
        d.cbCompEnable->click();
        d.btnCancel->click();
    }));
    EXPECT_EQ(config.SourceName, QStringLiteral("Cam A"));
    EXPECT_EQ(config.CompressorName, QStringLiteral("MJPG"));
    EXPECT_TRUE(config.CompressorEnabled);
    // The dialog showed "RGB32 320x240" for the empty name, but Cancel does not store even that
    // default pick.
    EXPECT_TRUE(config.FormatName.isEmpty());
}

TEST(CaptureSourceDialog, ThePanesSourceItemAppliesOkAndIgnoresCancel)
{
    using namespace Video3DSimFixture;
    // Two cameras with the same name: the second is listed as "Bow (2)".
    SimConsole c;
    c.addCamera(QStringLiteral("Bow"));
    c.addCamera(QStringLiteral("Bow"));
    InstalledCameras installed(&c.cams);
    auto f = c.form();
    TestSupport::TTestVideoCapture* running = c.cams.CaptureOf(0);
    ASSERT_NE(running, nullptr);
    // The start count is kept so that a restart of the same capture object can be seen.
    const int starts = running->starts;

    // Cancel: the same capture runs on, the choices stay.
    f->Pane().ShowConfig = [](TVidConfig& Config) { return runDialog(Config, [](TfrmVideoConfig& d) {
        d.cbVSources->setCurrentIndex(1);
        d.btnCancel->click();
    }); };
    // The pane's source item calls ShowConfig, which now runs the scripted dialog.
    f->SourceItem()->trigger();
    EXPECT_EQ(c.cams.CaptureOf(0), running);
    EXPECT_EQ(running->starts, starts);
    EXPECT_EQ(f->VideoTool()->DeviceIndex(), 0);
    // Nothing was chosen before and Cancel stored nothing, so the pane's source name stays empty.
    EXPECT_TRUE(f->Pane().VideoSource.isEmpty());

    // OK on the twin "Bow (2)": that device, compression off, the video rebuilt.
    f->Pane().ShowConfig = [](TVidConfig& Config) { return runDialog(Config, [](TfrmVideoConfig& d) {
        // Index 1 is the twin "Bow (2)".
        d.cbVSources->setCurrentIndex(1);
        // setChecked(false) rather than click, so compression ends up off whatever its starting
        // state.
        d.cbCompEnable->setChecked(false);
        d.btnOK->click();
    }); };
    f->SourceItem()->trigger();
    EXPECT_EQ(f->VideoTool()->DeviceIndex(), 1);
    EXPECT_EQ(f->Pane().VideoSource, QStringLiteral("Bow (2)"));
    EXPECT_FALSE(f->Pane().VideoCompressorEnable);
    // With compression off, the tool reports no compressor index (-1).
    EXPECT_EQ(f->VideoTool()->CompressorIndex(), -1);
    ASSERT_NE(c.cams.CaptureOf(1), nullptr);
    EXPECT_TRUE(c.cams.CaptureOf(1)->running);

    // The next pane finds the twin again.
    f.reset();
    // The new form selects device 1 again, so the numbered name "Bow (2)" chosen through the first
    // pane resolves to the second twin, not to the first "Bow".
    auto again = c.form();
    EXPECT_EQ(again->VideoTool()->DeviceIndex(), 1);
}

} // namespace CaptureSourceDialogTest
