/*
 * Builds a popup of check boxes bound straight to the Bathy pane's boolean options. Each box reads
 * its flag when the popup is made and writes the flag back on each click. The hints box also asks
 * the form to reapply hints. With no TbaBathyForm behind Data, the popup keeps an empty layout and
 * this constructor never sets Ready.
 */
#include "instruments/bathy/bathy_form_app_setup.h"

#include "instruments/bathy/bathy_form.h"

#include <QCheckBox>
#include <QVBoxLayout>

TfrmPopupBathyAppSetup::TfrmPopupBathyAppSetup(QWidget* Owner, QObject* Data)
    : TfrmPopup(Owner, Data), Form(qobject_cast<TbaBathyForm*>(Data))
{
    setObjectName(QStringLiteral("frmPopupBathyAppSetup"));
    setWindowTitle(QStringLiteral("Bathy App Config"));
    auto* layout = new QVBoxLayout(this);
    // Data that is not a TbaBathyForm leaves the popup with a title and an empty layout.
    if (!Form)
        return;
    TBathyPane& p = Form->Pane();
    struct Option {
        const char* name;
        const char* caption;
        bool* value;
    };
    const Option options[] = {
        {"chkHints", "Hints", &p.ShowHints},
        {"chkUpdateManualVOS", "Update Manual VOS", &p.UpdateManualVOS},
        {"chkUpdateManualDensity", "Update Manual Density", &p.UpdateManualDensity},
        {"chkUpdateManualBaro", "Update Manual Barometer", &p.UpdateManualBaro},
        {"chkAltimeterIsGlobal", "Altimeter Is Global", &p.AltimeterIsGlobal},
        {"chkDQDepthIsGlobal", "DQDepth Is Global", &p.DQDepthIsGlobal},
    };
    for (const Option& o : options) {
        auto* box = new QCheckBox(QLatin1String(o.caption), this);
        box->setObjectName(QLatin1String(o.name));
        box->setChecked(*o.value);
        bool* value = o.value;
        // Only the hints option has a side effect, so it is picked out by comparing the flag's
        // address with the pane's ShowHints.
        const bool hints = value == &p.ShowHints;
        connect(box, &QCheckBox::clicked, this, [this, value, hints](bool On) {
            *value = On;
            // ApplyHints runs only for the hints box, and only while the QPointer still holds the
            // form.
            if (hints && Form)
                Form->ApplyHints();
        });
        layout->addWidget(box);
    }
    Ready = true;
}

QCheckBox* TfrmPopupBathyAppSetup::Box(const QString& Name) const
{
    // Searches all descendants by object name, so the names set above are the keys; an unknown
    // name gives nullptr.
    return findChild<QCheckBox*>(Name);
}
