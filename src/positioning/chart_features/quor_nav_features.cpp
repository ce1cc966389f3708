/*
 * Keeps the chart features' state: one row and one point record per reference feature file, one
 * user features record, and at most one pending placed point. The constructor gives the chart the
 * addresses of refFeatures and userFeatures, so both members are only ever assigned in place.
 * LoadFeatureList sets the job whose key, path and ellipsoid later calls use, and it rebuilds the
 * user record through prepareUserFeatures. MouseDown drives placement: startFeature pushes a drawn
 * copy onto the user record, commitFeature appends the pending point to the file, and
 * abandonFeature pops the copy. Every change to what the chart draws ends in host.RedrawChart.
 */
#include "positioning/chart_features/quor_nav_features.h"

#include "core/data_folder.h"
#include "core/registry_ctrl.h"
#include "positioning/chart_2d/chart_view.h"
#include "positioning/chart_features/feature_files.h"
#include "positioning/files/point_file.h"
#include "widgets/shell_prompts.h"

#include <QFileInfo>
#include <QFile>

#include <utility>

TQuorNavFeatures::TQuorNavFeatures(TQuorNavFeaturesHost& Host, TQuorNavFeaturesView& View) : host(Host), view(View)
{
    // Only a chart present at construction gets the record addresses.
    if (TChartView* chart = host.Chart()) {
        chart->RefFeatures = &refFeatures;
        chart->NewFeatures = &userFeatures;
    }
}

const std::vector<TChartMarkRec>& TQuorNavFeatures::Markers() const
{
    const TChartView* chart = host.Chart();
    // Without a chart the markers live in ownMarkers, which LoadMarkers fills.
    return chart ? chart->Markers : ownMarkers;
}

// --- reference features

void TQuorNavFeatures::LoadFeatureList(const TJob& Job)
{
    // The user features are rebuilt below: a feature still pending belonged to the old record.
    if (featurePending) {
        featurePending = false;
        showPendingState();
    }
    job = Job;
    featuresDir = NormaliseFeatureFolder(Job.FeaturesDir);
    const TFeatureFileList list = ListFeatureFiles(featuresDir);
    featuresPresent = list.Present;

    TRegistryCtrl* store = host.Settings();
    // Without a store or a job key the setting stays empty, and FeatureSelection then leaves every
    // row on.
    const QString setting = store && !job.Key.isEmpty()
                                ? store->ReadString(job.Key, QLatin1String(SettingName), QString())
                                : QString();
    // n includes a "No Directory" or "No Files" placeholder row, which gets an On box and an empty
    // point record like any other row.
    const int n = int(list.Names.size());
    const std::vector<bool> on = FeatureSelection(setting, n);

    // rows and refFeatures are kept the same length so one row index addresses both in
    // FeatureOnClicked.
    rows.assign(size_t(n), TFeatureRow{});
    refFeatures.assign(size_t(n), TNAVPointRec{});
    for (int i = 0; i < n; ++i) {
        TFeatureRow& row = rows[size_t(i)];
        row.On = on[size_t(i)];
        row.File = list.Names[i];
        if (!featuresPresent)
            continue;
        // Read aside: a file that does not read leaves its entry empty, so nothing of it is drawn.
        TNAVPointRec set;
        if (!ReadPointFile(featuresDir + QLatin1Char('/') + row.File, job.Ellipsoid, set))
            continue;
        set.Visible = row.On;
        // A RecType past the end of NavRecTypeNames is shown as its number.
        row.Feature = set.RecType < NavRecTypeNames.size() ? QString::fromLatin1(NavRecTypeNames[set.RecType])
                                                           : QString::number(set.RecType);
        refFeatures[size_t(i)] = std::move(set);
    }
    view.ShowFeatureRows(rows);
    // The colour box goes back to black and disabled until a row is selected.
    view.ShowFeatureLineColour(NavColours::clBlack, false);
    host.FeaturesListed(featuresPresent);
    // prepareUserFeatures reads job, so it has to run after job is assigned above.
    prepareUserFeatures();
}

void TQuorNavFeatures::SaveFeatureSelection()
{
    TRegistryCtrl* store = host.Settings();
    if (!store || job.Key.isEmpty())
        return;
    std::vector<bool> on;
    on.reserve(rows.size());
    for (const TFeatureRow& r : rows)
        on.push_back(r.On);
    // Stored in row order. A saved placeholder row gives a single item, which applies again only
    // if the next load also yields one row.
    store->WriteString(job.Key, QLatin1String(SettingName), FeatureSelectionText(on));
}

void TQuorNavFeatures::FeatureOnClicked(int Row, bool On)
{
    if (Row < 0 || Row >= int(rows.size()))
        return;
    rows[size_t(Row)].On = On;
    refFeatures[size_t(Row)].Visible = On;
    host.RedrawChart();
}

void TQuorNavFeatures::FeatureSelected(int Row)
{
    if (Row < 0 || Row >= int(refFeatures.size()))
        return;
    // A set without a pen shows a default TPen's colour; the box is enabled from now on.
    view.ShowFeatureLineColour(refFeatures[size_t(Row)].Pen.value_or(TPen{}).Color, true);
}

// --- user features

void TQuorNavFeatures::prepareUserFeatures()
{
    // Defaults are built first. The file is read into a copy, so a failed read leaves the defaults
    // untouched instead of a partly filled record.
    TNAVPointRec u;
    u.FileName = UserFeaturesFile(host.Replaying(), host.LogFolder(), job.Path);
    u.CreateTime = host.Now();
    u.Title = QStringLiteral("New_Features");
    u.RecType = 2;
    u.CoordType = 0;
    u.DefaultId = -1;
    u.Ellipsoid = job.Ellipsoid;
    // Pen and brush are set only when a chart is loaded; a successful read below can still replace
    // them.
    if (const TChartView* chart = host.Chart(); chart && chart->HasChart()) {
        u.Pen = TPen{};
        u.Brush = TBrush{};
    }
    // An empty name means there is no folder: the record starts empty and commitFeature refuses to
    // write.
    if (!u.FileName.isEmpty()) {
        TNAVPointRec read = u;
        if (ReadPointFile(u.FileName, job.Ellipsoid, read))
            u = std::move(read);
    }
    // Assigned in place: the chart holds the record's address.
    userFeatures = std::move(u);
    // The fresh record carries its own Visible value, so the current show options are applied to
    // it again.
    applyUserOptions();
}

void TQuorNavFeatures::SetUserOptions(bool ShowFeatures, bool ShowText)
{
    showFeatures = ShowFeatures;
    showText = ShowText;
    applyUserOptions();
}

void TQuorNavFeatures::ShowUserFeaturesClicked(bool Checked)
{
    showFeatures = Checked;
    applyUserOptions();
}

void TQuorNavFeatures::ShowFeatureTextClicked(bool Checked)
{
    showText = Checked;
    applyUserOptions();
}

void TQuorNavFeatures::applyUserOptions()
{
    userFeatures.Visible = showFeatures;
    if (TChartView* chart = host.Chart())
        chart->ShowNewFeatureDescr = showText;
    // The text box is enabled only while user features are shown.
    view.ShowUserOptions(showFeatures, showText, showFeatures);
    host.RedrawChart();
}

void TQuorNavFeatures::LoadMarkers()
{
    // The group is hidden first; UpdateFeatureGroup lets the host decide whether to show it again.
    view.ShowUserGroup(false);
    TChartView* chart = host.Chart();
    std::vector<TChartMarkRec>& markers = chart ? chart->Markers : ownMarkers;
    // markersLoaded needs both a successful load and at least one marker.
    markersLoaded = LoadMarkerFiles(DataFolder::Resolve(QStringLiteral("Markers")), markers) && !markers.empty();
    if (markersLoaded)
        view.ShowMarkers(markers);
    host.UpdateFeatureGroup();
}

// --- placement

void TQuorNavFeatures::MouseDown(Qt::MouseButton Button, const TGridPosRec& Grid, QPoint At)
{
    // While the group is minimised, any button abandons a pending feature and none is started.
    if (host.UserFeaturesMinimised()) {
        if (featurePending) {
            abandonFeature();
            featurePending = false;
        }
    } else if (Button == Qt::LeftButton) {
        // The second left click commits the point where the first click placed it; this click's
        // grid position is ignored.
        if (featurePending) {
            // A file that cannot be written keeps the feature pending: the next click tries again.
            if (commitFeature())
                featurePending = false;
        } else {
            view.ShowPending(true, QLatin1String(PendingText));
            startFeature(Grid, At);
            featurePending = true;
        }
    } else if (Button == Qt::RightButton && featurePending) {
        abandonFeature();
        featurePending = false;
    }
    // Whenever nothing is pending after the click (committed, abandoned, or a right click with
    // nothing pending), the LED and label are reset.
    if (!featurePending)
        showPendingState();
}

void TQuorNavFeatures::startFeature(const TGridPosRec& Grid, QPoint At)
{
    // Reset so that no name or code from an earlier feature carries over.
    pending = TNAVPoint{};
    pending.Grid = Grid;
    pending.Time = host.Now();
    pending.IdCode = view.SelectedMarker();
    const std::vector<TChartMarkRec>& markers = Markers();
    // A SelectedMarker of -1, or any index outside the markers, leaves the name empty.
    if (pending.IdCode >= 0 && pending.IdCode < int(markers.size()))
        pending.Name = markers[size_t(pending.IdCode)].Name;
    pending.Geog = host.GridToLatLon(Grid);
    pending.Geog.Height = 0;
    // The chart draws this copy while pending holds the one that will be saved; CommentChanged
    // keeps their names equal.
    userFeatures.Points.push_back(pending);
    host.RedrawChart();
    view.PopupComment(pending.Name, At);
}

bool TQuorNavFeatures::commitFeature()
{
    if (userFeatures.FileName.isEmpty()) {
        host.FeatureStatus(QStringLiteral("No folder for the user features file"));
        return false;
    }
    // The point is already in userFeatures.Points from startFeature, so it is written to the file
    // only and not pushed again.
    if (!AppendPointToFile(userFeatures.FileName, job.Ellipsoid, userFeatures, pending)) {
        host.FeatureStatus(QStringLiteral("Unable to write %1").arg(userFeatures.FileName));
        return false;
    }
    return true;
}

void TQuorNavFeatures::abandonFeature()
{
    // The last point is the copy startFeature pushed, since nothing else appends while a feature
    // is pending.
    if (!userFeatures.Points.empty())
        userFeatures.Points.pop_back();
    host.RedrawChart();
}

void TQuorNavFeatures::CommentChanged(const QString& Text)
{
    // pending.Name changes even when nothing is pending; the next startFeature resets it anyway.
    pending.Name = Text;
    // The drawn copy is the record's last point while the feature is pending: keep its name the
    // one that will be saved.
    if (featurePending && !userFeatures.Points.empty()) {
        userFeatures.Points.back().Name = Text;
        host.RedrawChart();
    }
}

void TQuorNavFeatures::BlinkTick()
{
    if (!featurePending)
        return;
    // Each tick flips the phase, so the label alternates between red and its normal colour.
    blinkPhase = !blinkPhase;
    view.ShowPendingRed(blinkPhase);
}

void TQuorNavFeatures::showPendingState()
{
    blinkPhase = false;
    view.ShowPendingRed(false);
    view.ShowPending(false, QString());
}

// --- the user features file

void TQuorNavFeatures::ClearClicked()
{
    if (!Prompts().Ask(host.DialogParent(), QLatin1String(ClearQuestion), TShellPrompts::pkConfirmation))
        return;
    // The pending point goes with the others, so nothing is left to commit.
    if (featurePending) {
        featurePending = false;
        showPendingState();
    }
    // The points are cleared in memory, and the file on disk is moved to its ".BAK" name rather
    // than emptied.
    userFeatures.Points.clear();
    host.RedrawChart();
    const QString& file = userFeatures.FileName;
    // A missing file needs no backup. A failed backup only reports; the points stay cleared.
    if (!file.isEmpty() && QFileInfo::exists(file) && !BackupToBak(file))
        Prompts().Tell(host.DialogParent(), QLatin1String(BackupFailed), TShellPrompts::pkError);
}

void TQuorNavFeatures::SaveCopyClicked()
{
    const QString file = userFeatures.FileName;
    // Only a user file that exists as a regular file is copied.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The proposed name sits beside the user file; AskFileName may replace chosen.
    QString chosen = QFileInfo(file).absolutePath() + QLatin1Char('/') + QLatin1String(CopyName);
    if (!Prompts().AskFileName(host.DialogParent(), TShellPrompts::fmSave, QStringLiteral("Save As"),
                               QLatin1String(CopyFilter), QStringLiteral("TXT"), chosen))
        return;
    const QFileInfo target(chosen);
    // Backing up the file onto itself would move the user features out of their place.
    if (target.absoluteFilePath() == QFileInfo(file).absoluteFilePath() ||
        BakFileName(target.absoluteFilePath()) == QFileInfo(file).absoluteFilePath()) {
        host.FeatureStatus(QStringLiteral("Choose another name than the user features file"));
        return;
    }
    // An existing target is moved aside first, because QFile::copy does not overwrite an existing
    // file.
    if (target.exists() && !BackupToBak(chosen)) {
        Prompts().Tell(host.DialogParent(), QLatin1String(BackupFailed), TShellPrompts::pkError);
        return;
    }
    if (!QFile::copy(file, chosen)) {
        host.FeatureStatus(QStringLiteral("Unable to copy the user features to %1").arg(chosen));
        return;
    }
    // The beep marks success only; every failure returns before it.
    host.Beep();
}
