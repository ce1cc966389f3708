#include "shell/head_pane_view.h"

#include "core/con_head.h"

void ShowHeadReplies(TConHead& Head, TAppPaneView& View, const QString& HeadName)
{
    TAppPaneView* view = &View;
    Head.OnAlive = [view, HeadName](TConHead*, TNodes nd, const TAliveRec&) {
        view->PaneMessage(QStringLiteral("Alive From %1 %2").arg(HeadName).arg(nd));
    };
    Head.OnVersion = [view, HeadName](TConHead*, TNodes nd, const TVersionInfo&) {
        view->PaneMessage(QStringLiteral("Version From %1 %2").arg(HeadName).arg(nd));
    };
    Head.OnBBUser = [view, HeadName](TConHead*, TNodes nd, const TUserCfg&) {
        view->PaneMessage(QStringLiteral("BBUser From %1 %2").arg(HeadName).arg(nd));
    };
}
