// The application object: starts the common controls and sockets, runs the main window, cleans up.
#pragma once

#include "platform/ui/app.h"

class CPondwickApp : public CWinApp {
public:
    CPondwickApp();

    BOOL InitInstance() override;
};
