#pragma once

// TConResponder: lets an application ask the head on a node number for a responder ping. The
// head's controller (the master of that node) sends it with its next pending messages.

#include "core/con_defs.h"

#include <QObject>
#include <QPointer>

class TBasicConExchange;
class TConHead;

class TConResponder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint8 Node MEMBER Node)

public:
    using QObject::QObject;

    // The master of Node is a head controller that holds its user configuration.
    bool HeadReady() const;
    // Marks a responder ping pending on that head; nothing when it is not ready.
    void Ping();

    TNodes Node = 0;
    QPointer<TBasicConExchange> Connection;

private:
    TConHead* head() const;
};
