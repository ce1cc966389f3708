#pragma once

// The form-class table: for each application class the factory of its pane form, or none.
// Pane forms of later subsystems replace the placeholders with their own through
// SetAppFormClass; until then a placeholder names the pane and the form it stands for.

#include "core/con_defs.h"
#include "shell/basic_app_form.h"

#include <array>
#include <functional>

class QMenu;
class TFormDisplay;

struct TAppFormArgs
{
    QWidget* Owner = nullptr;   // the form display of the pane
    TRegistryCtrl* RegCtrl = nullptr;
    QString RegPath;
    QString AppKey;
    bool Replaying = false;
};

using TAppFormClass = std::function<TBasicAppForm*(const TAppFormArgs& Args)>;

// The table, indexed by TAppClasses.
const std::array<TAppFormClass, AppClassCount>& AppFormClasses();
void SetAppFormClass(TAppClasses Class, TAppFormClass Factory);
// The name of the form class an application class stands for ("TbaSonarForm"); empty for none.
QString AppFormClassName(TAppClasses Class);

// A pane whose form is not built yet: shows its pane key and the form it stands for.
class TbaPlaceholderForm : public TBasicAppForm
{
    Q_OBJECT
public:
    TbaPlaceholderForm(const TAppFormArgs& Args, TAppClasses Class);
    TAppClasses Kind() const { return kind; }
    QString Text() const;

private:
    TAppClasses kind;
};

// Creates a pane's form in Display (none when FormClass is none), links a Window menu entry for
// it (and, for a Sonar pane, a Sound menu entry), both owned by Owner, and activates it.
using TAppFormMenuClick = std::function<void(TBasicAppForm* Form)>;
TBasicAppForm* CreateAppForm(QObject* Owner, TFormDisplay* Display, TRegistryCtrl* RegCtrl, bool Replaying,
                             const TAppFormMenuClick& SoundClick, QMenu* SoundMenu,
                             const TAppFormMenuClick& WindowClick, QMenu* WindowMenu, QMenuBar* MainBar,
                             const TAppFormClass& FormClass, TAppClasses AppClass, const QString& AppKey,
                             const QString& RegPath);
