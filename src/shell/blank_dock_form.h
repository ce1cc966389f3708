#pragma once

// TbaBlankDockForm: an empty pane form with docking of its own, a place in a layout for the
// sidebar. Its inner main window takes dock widgets; a form hosted in it fills the pane.

#include "shell/app_form_classes.h"

class QMainWindow;

class TbaBlankDockForm : public TBasicAppForm
{
    Q_OBJECT
public:
    explicit TbaBlankDockForm(const TAppFormArgs& Args);

    // Makes this the form of every blank dock pane.
    static void Register();

    QMainWindow* DockHost() const { return dmBlankDock; }
    // Form fills the pane until it goes (none: the pane is empty again).
    void Host(QWidget* Form);
    QWidget* Hosted() const;

private:
    QMainWindow* dmBlankDock = nullptr;
};
