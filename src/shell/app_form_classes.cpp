#include "shell/app_form_classes.h"

#include "shell/data_mod.h"
#include "shell/setup/setup_form.h"
#include "shell/v4_splitter_panel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

struct Entry
{
    TAppClasses cls;
    const char* name;
};

// The classes that have a pane form.
constexpr Entry PaneForms[] = {
    {atSonar, "TbaSonarForm"},         {atProfiler, "TbaProfilerForm"},   {atBathy, "TbaBathyForm"},
    {atSpectrum, "TbaSpectrumForm"},   {atSetup, "TbaSetupForm"},         {atTestSonar, "TbaTestForm"},
    {atSidescan, "TbaSidescanForm"},   {atDoppler, "TbaDopplerForm"},     {atVideo3DSim, "TbaVideo3DSimForm"},
    {atTavix, "TbaTavixForm"},         {atAttitude, "TbaAttitudeForm"},   {atSBProfiler, "TbaSBProfilerForm"},
    {atBlankDock, "TbaBlankDockForm"}, {atAcoZoomDock, "TbaAcoZoomDockForm"}, {atQuorNav, "TbaQuorNavForm"},
    {atVideoRay, "TbaVideoRayForm"},   {atPellixNav, "TbaPellixNavForm"}, {atVideo, "TbaVideoForm"},
};

std::array<TAppFormClass, AppClassCount>& table()
{
    static std::array<TAppFormClass, AppClassCount> t = [] {
        std::array<TAppFormClass, AppClassCount> init;
        for (const Entry& e : PaneForms) {
            const TAppClasses cls = e.cls;
            init[cls] = [cls](const TAppFormArgs& a) { return new TbaPlaceholderForm(a, cls); };
        }
        init[atSetup] = [](const TAppFormArgs& a) { return new TbaSetupForm(a, DataMod ? DataMod->Parts() : TConsoleParts()); };
        return init;
    }();
    return t;
}

} // namespace

const std::array<TAppFormClass, AppClassCount>& AppFormClasses()
{
    return table();
}

void SetAppFormClass(TAppClasses Class, TAppFormClass Factory)
{
    if (int(Class) < AppClassCount)
        table()[Class] = std::move(Factory);
}

QString AppFormClassName(TAppClasses Class)
{
    for (const Entry& e : PaneForms)
        if (e.cls == Class)
            return QString::fromLatin1(e.name);
    return QString();
}

TbaPlaceholderForm::TbaPlaceholderForm(const TAppFormArgs& Args, TAppClasses Class)
    : TBasicAppForm(Args.Owner, Args.RegCtrl, Args.RegPath, Args.AppKey, Args.Replaying), kind(Class)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(Text(), this);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("placeholder"));
    layout->addWidget(label);
}

QString TbaPlaceholderForm::Text() const
{
    return QStringLiteral("%1\n%2 (not built yet)").arg(AppKey(), AppFormClassName(kind));
}

TBasicAppForm* CreateAppForm(QObject* Owner, TFormDisplay* Display, TRegistryCtrl* RegCtrl, bool Replaying,
                             const TAppFormMenuClick& SoundClick, QMenu* SoundMenu,
                             const TAppFormMenuClick& WindowClick, QMenu* WindowMenu, QMenuBar* MainBar,
                             const TAppFormClass& FormClass, TAppClasses AppClass, const QString& AppKey,
                             const QString& RegPath)
{
    if (!FormClass)
        return nullptr;
    TBasicAppForm* form = FormClass({Display, RegCtrl, RegPath, AppKey, Replaying});
    if (!form)
        return nullptr;
    if (Display)
        Display->SetForm(form);
    form->MainBar = MainBar;
    const QPointer<TBasicAppForm> guard(form);
    const auto addEntry = [&](QMenu* menu, const TAppFormMenuClick& click) {
        if (!menu)
            return;
        auto* a = new QAction(AppKey, Owner);
        QObject::connect(a, &QAction::triggered, a, [guard, click] {
            if (guard && click)
                click(guard);
        });
        // The entry goes with its form, at once, so the menu never offers a pane that is gone.
        QObject::connect(form, &QObject::destroyed, Owner, [entry = QPointer<QAction>(a)] { delete entry.data(); });
        menu->addAction(a);
    };
    addEntry(WindowMenu, WindowClick);
    if (AppClass == atSonar)
        addEntry(SoundMenu, SoundClick);
    form->Activate();
    return form;
}
