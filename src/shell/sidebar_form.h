#pragma once

// TfrmSidebar: the narrow window beside the panes with the operator's icons and text boxes, the
// value rows fed by the serial instruments, and what an aux compass or other aux lines bring.
// Its content lives in the global values node; the sidebar shows and edits it. With it its two
// dialogs: TfrmTextBoxEdit (the eight texts) and TfrmLoadIcon (an icon out of an icon file).

#include "shell/console_parts.h"
#include "shell/sidebar_values.h"
#include "widgets/popup.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolBar;
class QVBoxLayout;
class TAttitudeDisplay;
class TConGlobals;
class TNavigationValues;
class TTimerClient;

class TfrmTextBoxEdit : public QDialog
{
    Q_OBJECT
public:
    TfrmTextBoxEdit(QWidget* Parent, const TConGlobals& Globals);

    static constexpr int MaxLength = 25;
    QStringList Texts() const;   // text boxes 1..8
    void ClearAll();             // nothing is stored until OK

    std::array<QLineEdit*, 8> edTextbox{};
    QPushButton* btnOK = nullptr;
    QPushButton* btnClearAll = nullptr;
};

class TfrmLoadIcon : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLoadIcon(QWidget* Parent);

    void SetDefaultIcon(const QImage& Icon);   // kept and shown
    void ShowDefault();                        // the "Default" button
    void SetFile(const QString& Name);         // taken when it exists
    void SetIndex(int Index);
    void Load();                               // the "Load" button

    QString FileName() const { return fileName; }
    int IconIndex() const { return iconIndex; }
    QImage Picture() const { return picture; }

    // Chooses an icon file, starting at Start; empty when cancelled. Tests replace it.
    std::function<QString(QWidget* Parent, const QString& Start)> ChooseFile;

    QLabel* imgIcon = nullptr;
    QLabel* lbAvailable = nullptr;
    QLabel* lbSelect = nullptr;
    QSpinBox* seIcon = nullptr;

private:
    void showFileIcon();
    void showPicture(const QImage& Image);

    QImage defaultIcon;
    QImage picture;
    QString fileName;
    int iconIndex = 0;
};

class TfrmSidebar : public TfrmPopup
{
    Q_OBJECT
public:
    TfrmSidebar(QWidget* Owner, const TConsoleParts& Parts);
    ~TfrmSidebar() override;

    // The main window's factory of its sidebar.
    static void Register();

    static constexpr int RowHeight = 22;

    // --- handlers ------------------------------------------------------------------------------
    void IconDblClick(int Index);
    void TextBoxDblClick();
    void AddItem();
    void DeleteItem();
    void GPSSetupClick();
    void RowCodeChosen(int Row, int Code);
    void AuxViewClick();
    void TimerClientTimer();

    void RefreshIcons();
    void RefreshTextBoxes();

    // The modal dialogs; tests run them without a loop. True when the operator pressed OK.
    std::function<bool(TfrmTextBoxEdit& Dialog)> ExecTextBoxEdit;
    std::function<bool(TfrmLoadIcon& Dialog)> ExecLoadIcon;

    // --- what it shows --------------------------------------------------------------------------
    const SidebarValues::TRows& Rows() const { return rows; }
    QComboBox* RowCombo(int Row) const { return rowCombos[size_t(Row)]; }
    QLabel* RowLabel(int Row) const { return rowLabels[size_t(Row)]; }
    QStringList MemoLines() const { return memoLines; }
    bool IsGray(const QLabel* Label) const;

    std::array<QLabel*, 3> imgIcon{};
    std::array<QImage, 3> IconPictures;   // what each icon shows
    QLabel* panMovie = nullptr;
    std::array<QLabel*, 8> panTextBox{};
    QWidget* panSerInput = nullptr;
    QGroupBox* gbAuxCompass = nullptr;
    QLabel* labHeading = nullptr;
    QLabel* labPitch = nullptr;
    QLabel* labRoll = nullptr;
    TAttitudeDisplay* attAux = nullptr;
    QLabel* panAuxData = nullptr;
    QPlainTextEdit* memAuxData = nullptr;
    QWidget* panAuxViewUnknown = nullptr;
    QPushButton* btnAuxView = nullptr;
    QToolBar* bmSidebar = nullptr;
    QAction* bbAddItem = nullptr;
    QAction* bbDeleteItem = nullptr;
    QAction* bbGPSSetup = nullptr;
    QAction* bbComSetup = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildForm();
    void createRows();
    void refreshIcon(int Index);
    void showRow(int Row);
    void setRowValues(const std::vector<SidebarValues::TRowValue>& Values);
    void gpsChanged();
    void compassChanged();
    void auxDataChanged();
    void auxTextChanged();
    void freshText(QLabel* Label, SensorTexts::TFreshness& Fresh, const QString& Text);
    void tickLabel(QLabel* Label, SensorTexts::TFreshness& Fresh);
    void setGray(QLabel* Label, bool Gray);
    double depthOf(double Psi) const;

    TConsoleParts parts;
    TConGlobals* globals = nullptr;
    TNavigationValues* nav = nullptr;
    TTimerClient* timerClient = nullptr;

    SidebarValues::TRows rows;
    std::vector<QWidget*> rowPanels;
    std::vector<QComboBox*> rowCombos;
    std::vector<QLabel*> rowLabels;
    QVBoxLayout* rowLayout = nullptr;

    SensorTexts::TFreshness headingFresh, pitchFresh, rollFresh, auxDataFresh, memoFresh;
    QStringList memoLines;
};
