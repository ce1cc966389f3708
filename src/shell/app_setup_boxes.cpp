#include "shell/app_setup_boxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

QCheckBox* NewSetupBox(QWidget* Parent, const QString& Name, const QString& Caption, bool Value)
{
    auto* b = new QCheckBox(Caption, Parent);
    b->setObjectName(Name);
    b->setChecked(Value);
    return b;
}

QCheckBox* NewHintsBox(QWidget* Parent, bool Value, std::function<void(bool On)> Apply)
{
    QCheckBox* b = NewSetupBox(Parent, QStringLiteral("chkHints"), QStringLiteral("Hints"), Value);
    QObject::connect(b, &QCheckBox::toggled, b, [Apply = std::move(Apply)](bool On) { Apply(On); });
    return b;
}

TMenuFlagBoxes::TMenuFlagBoxes(QWidget* Parent, const QString& GroupName)
    : group(new QGroupBox(QStringLiteral("Menu Visibility"), Parent)), grid(new QGridLayout(group))
{
    group->setObjectName(GroupName);
}

QCheckBox* TMenuFlagBoxes::Add(const QString& Name, const QString& Caption, bool Value,
                               std::function<void(bool On)> Store)
{
    QCheckBox* b = NewSetupBox(group, Name, Caption, Value);
    const int i = int(boxes.size());
    grid->addWidget(b, i / 2, i % 2);
    boxes.push_back({b, std::move(Store)});
    return b;
}

void TMenuFlagBoxes::AddFlags(std::span<const TDef> Defs, const std::function<bool(const QString& Flag)>& Enabled,
                              const std::function<void(const QString& Flag, bool On)>& Set)
{
    for (const TDef& d : Defs) {
        const QString flag = QLatin1String(d.Flag);
        Add(QLatin1String(d.Name), QLatin1String(d.Caption), Enabled(flag), [Set, flag](bool On) { Set(flag, On); });
    }
}

void TMenuFlagBoxes::WriteBack() const
{
    for (const TBox& b : boxes)
        b.Store(b.Box->isChecked());
}

TfrmPopupAppSetup::TfrmPopupAppSetup(QWidget* Owner, QObject* Data, const QString& Name)
    : TfrmPopup(Owner, Data), column(new QVBoxLayout(this))
{
    setWindowTitle(QStringLiteral("App Setup"));
    setObjectName(Name);
    column->setContentsMargins(4, CaptionHeight + 4, 4, 4);
}

TfrmPopupAppSetup::~TfrmPopupAppSetup()
{
    if (!paneForm)
        return;
    if (storeHints && chkHints)
        storeHints(chkHints->isChecked());
    if (menuFlags)
        menuFlags->WriteBack();
}

QCheckBox* TfrmPopupAppSetup::Box(const QString& Name) const
{
    return findChild<QCheckBox*>(Name);
}
