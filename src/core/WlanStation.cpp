/*
 * Copies exactly six bytes from macAddress, which must point to at least that many.
 */
#include "core/WlanStation.h"

#include <cstring>

CWlanStation::CWlanStation(const BYTE* macAddress) : m_MacAddress{} {
    std::memcpy(m_MacAddress, macAddress, sizeof m_MacAddress);
}
