#pragma once

// What the Test and Spectrum panes share: their controller wired to the console's parts, and the
// list of heads seen alive, the first of which becomes the controller's head.

#include "shell/console_parts.h"

#include <QString>

#include <vector>

class TConServiceHead;

class TServiceHeadPaneView
{
public:
    virtual ~TServiceHeadPaneView() = default;
    virtual void AddNode(int Node) = 0;   // to the head list
    virtual void SelectNode(int Index) = 0;
    // The axis values under the mouse.
    virtual void ShowCursor(const QString& Text) = 0;
};

class TServiceHeadNodes
{
public:
    // Gives Con the parts and the connection; its alives come here.
    TServiceHeadNodes(TServiceHeadPaneView& View, TConServiceHead& Con, const TConsoleParts& Parts);
    ~TServiceHeadNodes();
    TServiceHeadNodes(const TServiceHeadNodes&) = delete;
    TServiceHeadNodes& operator=(const TServiceHeadNodes&) = delete;

    void Alive(int Node);       // a new head is listed; the first is chosen
    void NodeChosen(int Index);
    const std::vector<int>& Nodes() const { return nodes; }

private:
    TServiceHeadPaneView& view;
    TConServiceHead& con;
    std::vector<int> nodes;
};
