// The interface identity the system's uuid library lacks, with the value the interface is documented with.
#include "platform/win/types.h"

extern "C" const IID IID_IEnumNetSharingEveryConnection = {
    0xC08956B8, 0x1CD3, 0x11D1, {0xB1, 0xC5, 0x00, 0x80, 0x5F, 0xC1, 0x27, 0x0E}};
