/*
 * Defines the snapshot's destructor out of line; the members release themselves.
 */
#include "ics/IcsConnectionInfo.h"

CIcsConnectionInfo::~CIcsConnectionInfo() = default;
