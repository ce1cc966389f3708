/*
 * Declares the ROV pane widget. It is both the TVideoRayView that TVideoRayPane draws through and
 * the TRovSetupHost from which the setup popup reads its store, control-map key and hint switch.
 * It owns the joystick map, the pane and the depth-scale adapter, declared in that order. The pane
 * keeps a raw pointer to the map, so this order also has the pane destroyed before the map. The
 * widget pointers are set by build, owned through Qt's parent chain, and exposed to tests through
 * the accessors.
 */
#pragma once

// TbaVideoRayForm: the pane of the ROV application ("VideoRay"): the compass strip on top, the
// depth scale on the right, the LEDs, thruster bars, lights, camera and manipulator groups, the
// demand grid and the thrust settings. What it does lives in TVideoRayPane; this class holds the
// widgets.

#include "instruments/rov/popups/rov_setup_host.h"
#include "instruments/rov/video_ray_pane.h"
#include "instruments/rov/video_ray_view.h"
#include "shell/pane_form.h"

#include <QPoint>
#include <QPointer>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTableWidget;
class TALed;
class TAttitudeDisplay;
class TVerticalScale;
class TfrmPopupVideoRayAppSetup;

class TbaVideoRayForm : public TPaneForm<TVideoRayView>, public TRovSetupHost
{
    Q_OBJECT
public:
    // Stick: the joystick map the pane reads (a control map of its own on the shared joystick when
    // none).
    explicit TbaVideoRayForm(const TAppFormArgs& Args, const TConsoleParts& Parts = TConsoleParts(),
                             std::unique_ptr<TVideoRayStick> Stick = nullptr);
    // Deletes the setup popup, detaches the scale's filter and destroys the pane before the
    // members go.
    ~TbaVideoRayForm() override;

    static void Register();

    // Valid from the end of the constructor until the destructor resets it.
    TVideoRayPane& Pane() { return *pane; }
    void ToggleSetup();
    bool SetupVisible() const;
    TfrmPopupVideoRayAppSetup* SetupForm() const;

    // --- TRovSetupHost ------------------------------------------------------------------------
    TRegistryCtrl* SettingsStore() override { return RegCtrl.data(); }
    // Empty when the view has no settings store or pane key.
    QString ControlMapKey() const override { return pane->ControlMapKey(); }
    // eventFilter reads showHints to decide whether tooltip events pass.
    bool ShowHint() const override { return showHints; }
    void SetShowHint(bool On) override { showHints = On; }

    // --- TVideoRayView ------------------------------------------------------------------------
    void ShowCompass(double Heading) override;
    VideoRay::TDepthScale& DepthScale() override;
    void ShowRx(bool On) override;
    void ToggleTx() override;
    // Row is 1-based (1..6), matching the demand grid.
    void ShowDemand(int Row, int Value) override;
    // The bars show the negated values, so positive demands point up.
    void ShowThrusters(int Port, int Stbd, int Vert) override;
    void ShowRearCamera(bool Checked) override;

    // --- widgets, for the tests ---------------------------------------------------------------
    TVerticalScale* DepthScaleWidget() const { return vsVideoRayDepth; }
    TAttitudeDisplay* Compass() const { return atcVideoRayCompass; }
    TALed* RxLed() const { return ledRx; }
    TALed* TxLed() const { return ledTx; }
    QScrollBar* Lights() const { return sbLights; }
    QScrollBar* MaxThr() const { return sb_MaxThr; }
    QScrollBar* MaxSlew() const { return sb_MaxSlew; }
    // Returns null for any other index.
    QScrollBar* Thruster(int Index) const;   // 0 port, 1 starboard, 2 vertical
    QLabel* MaxThrLabel() const { return lbl_MaxThr; }
    QLabel* MaxSlewLabel() const { return lbl_MaxSlew; }
    QCheckBox* RearCamera() const { return ck_RearCamera; }
    QCheckBox* ContraRotateProps() const { return ck_ContraRotateProps; }
    QCheckBox* SquareLawThrust() const { return ck_SquareLawThrust; }
    QSpinBox* DepthZero() const { return se_DepthZero; }
    QTableWidget* Grid() const { return gr_fVFRInput; }
    QPushButton* SetupButton() const { return bt_AppSetup; }

protected:
    // Suppresses hints when they are switched off, and reports depth-scale resizes to the pane.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Adapts vsVideoRayDepth to VideoRay::TDepthScale for FollowDepth.
    class TScaleAccess;
    void build();
    void showSettings();

    // Declared before pane so it is destroyed after it, since the pane holds joyMap.get().
    std::unique_ptr<TVideoRayStick> joyMap;
    std::unique_ptr<TVideoRayPane> pane;
    // References vsVideoRayDepth, so it is created only after build.
    std::unique_ptr<TScaleAccess> depthScale;
    // Reads null once the popup is deleted, whoever deleted it.
    QPointer<TfrmPopupVideoRayAppSetup> setupForm;
    QPoint setupPosn;
    // While false, eventFilter swallows hint events.
    bool showHints = true;

    TVerticalScale* vsVideoRayDepth = nullptr;
    TAttitudeDisplay* atcVideoRayCompass = nullptr;
    TALed* ledRx = nullptr;
    TALed* ledTx = nullptr;
    QScrollBar* sb_PortThr = nullptr;
    QScrollBar* sb_StbdThr = nullptr;
    QScrollBar* sb_VertThr = nullptr;
    QScrollBar* sbLights = nullptr;
    QCheckBox* ck_RearCamera = nullptr;
    QSpinBox* se_DepthZero = nullptr;
    QPushButton* bt_AppSetup = nullptr;
    QCheckBox* ck_ContraRotateProps = nullptr;
    QCheckBox* ck_SquareLawThrust = nullptr;
    QScrollBar* sb_MaxThr = nullptr;
    QScrollBar* sb_MaxSlew = nullptr;
    QLabel* lbl_MaxThr = nullptr;
    QLabel* lbl_MaxSlew = nullptr;
    QTableWidget* gr_fVFRInput = nullptr;
};
