#include "links/con_qelm_vxd_isa.h"

#include "links/links_log.h"

TConQelmVxdIsa::TConQelmVxdIsa(QObject* owner) : TConNode(owner)
{
    SetNode(NodeConsole);
    ConClass = atQelm;
}

TConQelmVxdIsa::~TConQelmVxdIsa() = default;

void TConQelmVxdIsa::SetActive(bool Value)
{
    if (Value && !told) {
        told = true;
        qCDebug(lcLinks) << "Windows 9x card driver not available on this system";
    }
    Ready = false;
    TConNode::SetActive(Value);
}

void TConQelmVxdIsa::Write(const TConMsgView&) {}
