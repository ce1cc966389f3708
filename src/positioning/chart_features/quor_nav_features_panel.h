#pragma once

// TQuorNavFeaturesPanel: the widgets of the chart features, a thin view over TQuorNavFeatures.
// Two groups the window places: the overlays group (reference feature grid with its line colour,
// and the markers grid) and the "User Chart Features" group (marker list, current-features grid,
// pending LED and label, "Clear", "Save Copy" and the two switches); and the comment popup menu.
// Made first, then the logic over it, then Bind.

#include "positioning/chart_features/quor_nav_features.h"

#include "widgets/aled.h"

#include <QColor>
#include <QGroupBox>
#include <QMenu>
#include <QObject>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QWidget;
class TTimerList;

class TQuorNavFeaturesPanel : public QObject, public TQuorNavFeaturesView
{
    Q_OBJECT

public:
    // Parent owns the groups and the menu; Timers drives the pending LED's blink.
    TQuorNavFeaturesPanel(QWidget* Parent, TTimerList* Timers);
    ~TQuorNavFeaturesPanel() override;

    // Routes the controls' events to Logic (nullptr: nowhere).
    void Bind(TQuorNavFeatures* Logic);

    QGroupBox* OverlaysGroup() const { return gbChartMark; }
    QGroupBox* UserGroup() const { return gbChartFeature; }
    QMenu* CommentMenu() const { return pmuFeatures; }
    QTableWidget* FeaturesGrid() const { return grFeatures; }
    QTableWidget* MarksGrid() const { return grMarks; }
    QTableWidget* CurrentFeaturesGrid() const { return grCurrentFeatures; }
    QListWidget* MarkerList() const { return ilbMarks; }
    QLabel* FeatureLineColour() const { return colbFeatureLine; }
    TALed* PendingLed() const { return ledFeaturePending; }
    QLabel* PendingLabel() const { return lblFeaturePending; }
    QPushButton* ClearButton() const { return btClear; }
    QPushButton* SaveCopyButton() const { return btSaveCopy; }
    QCheckBox* ShowFeatureTextBox() const { return ckPlotNewFeatureDescr; }
    QCheckBox* ShowUserFeaturesBox() const { return ckShowNewFeatures; }
    QLineEdit* CommentEdit() const { return fmFeatureComment; }

    // The current-features grid's column headings take the colour of the window's panel they
    // stand on.
    void SetCurrentFeaturesHeadingColour(const QColor& Colour);
    QColor CurrentFeaturesHeadingColour() const { return headingColour; }

    // --- TQuorNavFeaturesView
    void ShowFeatureRows(const std::vector<TFeatureRow>& Rows) override;
    void ShowFeatureLineColour(TColor Colour, bool Enabled) override;
    void ShowMarkers(const std::vector<TChartMarkRec>& Markers) override;
    int SelectedMarker() const override;
    void ShowUserGroup(bool Visible) override;
    void ShowPending(bool Blinking, const QString& Label) override;
    void ShowPendingRed(bool Red) override;
    void PopupComment(const QString& Text, QPoint At) override;
    void ShowUserOptions(bool ShowFeatures, bool ShowText, bool TextEnabled) override;

private:
    void buildOverlays(QWidget* Parent);
    void buildUserGroup(QWidget* Parent);

    TQuorNavFeatures* logic = nullptr;
    bool filling = false;   // rows being shown: their check boxes report nothing

    QPointer<QGroupBox> gbChartMark;
    QTableWidget* grFeatures = nullptr;
    QLabel* colbFeatureLine = nullptr;
    QTableWidget* grMarks = nullptr;

    QPointer<QGroupBox> gbChartFeature;
    QListWidget* ilbMarks = nullptr;
    QTableWidget* grCurrentFeatures = nullptr;
    QColor headingColour;
    QPointer<TALed> ledFeaturePending;
    QLabel* lblFeaturePending = nullptr;
    QPushButton* btClear = nullptr;
    QPushButton* btSaveCopy = nullptr;
    QCheckBox* ckPlotNewFeatureDescr = nullptr;
    QCheckBox* ckShowNewFeatures = nullptr;

    QPointer<QMenu> pmuFeatures;
    QLineEdit* fmFeatureComment = nullptr;
};
