// Icon handles on the toolkit. Qt code lives here, and only the framework includes it.
#pragma once

#include "platform/ui/types.h"

#include <vector>

#include <QIcon>

struct HICON__ {
    QIcon icon;
    std::vector<int> sizes; // the square sizes it holds, largest first
};
