/*
 * The slot is a plain pointer that each constructor overwrites, so the newest request wins.
 */
#include "app/KorvaneNewDocumentRequest.h"

#include "machining/mcMaterialBlock.h"

namespace {

KorvaneNewDocumentRequest* g_pending = nullptr;

} // namespace

KorvaneNewDocumentRequest::KorvaneNewDocumentRequest(const QString& title, mcMaterialBlock* block, bool flag)
    : m_title(title), m_block(block), m_flag(flag)
{
    g_pending = this;
}

KorvaneNewDocumentRequest::~KorvaneNewDocumentRequest()
{
    // An older request that ends after a newer one has registered must leave the slot alone.
    if (g_pending == this)
        g_pending = nullptr;
}

KorvaneNewDocumentRequest* KorvaneNewDocumentRequest::GetPending()
{
    return g_pending;
}
