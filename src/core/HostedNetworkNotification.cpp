/*
 * Keeps a non-null payload alive for the notification's lifetime: one reference taken when made,
 * released when destroyed.
 */
#include "core/HostedNetworkNotification.h"

CHostedNetworkNotification::CHostedNetworkNotification(DWORD kind, CRefObject* object)
    : m_nKind(kind), m_pObject(object) {
    if (m_pObject != nullptr) {
        m_pObject->AddRef();
    }
}

CHostedNetworkNotification::~CHostedNetworkNotification() {
    if (m_pObject != nullptr) {
        m_pObject->Release();
    }
}
