// One peer of the hosted network, by MAC address. Never changed after it is made, so any thread may read it.
#pragma once

#include "core/RefObject.h"

class CWlanStation final : public CRefObject {
public:
    explicit CWlanStation(const BYTE* macAddress);

    BYTE m_MacAddress[6];
};
