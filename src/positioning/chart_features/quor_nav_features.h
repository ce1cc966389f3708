#pragma once

// TQuorNavFeatures: the positioning window's chart features without widgets. Reference features
// are the point files of the job's features folder, each switched on and off by the operator and
// the selection stored with the job; user features are points placed on the chart with a marker
// symbol, a time and a comment, each appended to the user features file as it is committed. The
// chart draws RefFeatures() and UserFeatures(); the window reaches it through the host.
//
// Placement: a left click places a pending feature (drawn at once, its comment open for editing),
// a second left click commits it to the file, a right click or a click while the group is
// minimised abandons it. A feature whose file cannot be written stays pending.

#include "positioning/chart_features/quor_nav_features_host.h"
#include "positioning/files/marker_files.h"
#include "positioning/records/nav_point.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <qnamespace.h>

#include <cstdint>
#include <vector>

// One row of the reference feature grid.
struct TFeatureRow
{
    bool On = true;
    QString Feature;   // the set's kind name; empty when its file did not read
    QString File;
};

class TQuorNavFeaturesView
{
public:
    virtual ~TQuorNavFeaturesView() = default;

    // The reference feature grid, one row per entry.
    virtual void ShowFeatureRows(const std::vector<TFeatureRow>& Rows) = 0;
    // The selected set's line colour in the colour box, which is enabled once a row was chosen.
    virtual void ShowFeatureLineColour(TColor Colour, bool Enabled) = 0;
    // The marker list and the markers grid, one entry per symbol, the first selected.
    virtual void ShowMarkers(const std::vector<TChartMarkRec>& Markers) = 0;
    // The marker list's selection; -1 when none.
    virtual int SelectedMarker() const = 0;
    // Shows or hides the "User Chart Features" group.
    virtual void ShowUserGroup(bool Visible) = 0;
    // The pending LED blinking or not, and the pending label's text.
    virtual void ShowPending(bool Blinking, const QString& Label) = 0;
    // The pending label in red (one blink phase) or the window's text colour.
    virtual void ShowPendingRed(bool Red) = 0;
    // The comment popup at the screen position, its edit holding Text.
    virtual void PopupComment(const QString& Text, QPoint At) = 0;
    // "Show User Features", "Show Feature Text" and whether the latter is enabled.
    virtual void ShowUserOptions(bool ShowFeatures, bool ShowText, bool TextEnabled) = 0;
};

class TQuorNavFeatures
{
public:
    // What a job load hands on.
    struct TJob
    {
        QString Key;           // the job's key, relative to the settings store
        QString Path;          // the job folder
        QString FeaturesDir;   // the reference features folder
        uint8_t Ellipsoid = 9;
    };

    static constexpr const char* SettingName = "FeaturesSetting";
    static constexpr const char* BackupFailed = "Unable to create backup file.";
    static constexpr const char* PendingText = "Feature Pending";
    static constexpr const char* ClearQuestion = "Deleting Chart Features. Are You Sure?";
    static constexpr const char* CopyName = "FeatureFileCopy.TXT";
    static constexpr const char* CopyFilter = "Feature Text files (*.txt *.TXT)";

    // Hands the chart (when the host has one) the two feature records.
    TQuorNavFeatures(TQuorNavFeaturesHost& Host, TQuorNavFeaturesView& View);
    TQuorNavFeatures(const TQuorNavFeatures&) = delete;
    TQuorNavFeatures& operator=(const TQuorNavFeatures&) = delete;

    // --- window events
    // Job load: the reference feature list, its stored selection and the user features record.
    void LoadFeatureList(const TJob& Job);
    // SaveSettings and "Setup Job": the "On" boxes as "FeaturesSetting" under the job key.
    void SaveFeatureSelection();
    // LoadSettings: the marker symbols from "Markers" in the data folder.
    void LoadMarkers();
    // A mouse button on the chart (or the PPI) at a grid position of the job's projection; At is
    // the screen position the comment popup opens at.
    void MouseDown(Qt::MouseButton Button, const TGridPosRec& Grid, QPoint At);
    // The values the window keeps in its settings ("PlotNewFeatures", "PlotNewFeatureText").
    void SetUserOptions(bool ShowFeatures, bool ShowText);

    // --- control events
    void FeatureOnClicked(int Row, bool On);   // the "On" box of a row
    void FeatureSelected(int Row);             // any click in a row
    void CommentChanged(const QString& Text);
    void BlinkTick();                          // the pending LED's blink
    void ShowUserFeaturesClicked(bool Checked);
    void ShowFeatureTextClicked(bool Checked);
    void ClearClicked();
    void SaveCopyClicked();

    // --- state
    const TNavPointRecArray& RefFeatures() const { return refFeatures; }
    const TNAVPointRec& UserFeatures() const { return userFeatures; }
    const TNAVPoint& PendingFeature() const { return pending; }
    bool FeaturePending() const { return featurePending; }
    bool FeaturesPresent() const { return featuresPresent; }
    bool MarkersLoaded() const { return markersLoaded; }
    bool BlinkPhase() const { return blinkPhase; }
    bool ShowUserFeatures() const { return showFeatures; }
    bool ShowFeatureText() const { return showText; }
    const std::vector<TFeatureRow>& FeatureRows() const { return rows; }
    const std::vector<TChartMarkRec>& Markers() const;
    const QString& FeaturesDir() const { return featuresDir; }

private:
    void startFeature(const TGridPosRec& Grid, QPoint At);
    bool commitFeature();
    void abandonFeature();
    void prepareUserFeatures();
    void showPendingState();
    void applyUserOptions();

    TQuorNavFeaturesHost& host;
    TQuorNavFeaturesView& view;
    TJob job;
    QString featuresDir;
    std::vector<TFeatureRow> rows;
    TNavPointRecArray refFeatures;
    TNAVPointRec userFeatures;
    TNAVPoint pending;
    std::vector<TChartMarkRec> ownMarkers;   // without a chart
    bool featurePending = false;
    bool featuresPresent = false;
    bool markersLoaded = false;
    bool blinkPhase = false;
    bool showFeatures = false;
    bool showText = false;
};
