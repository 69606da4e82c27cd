/* A stand-in for Pondwick.exe while no Windows build is at hand: the installer's checks need a program to
   install and remove, not one that runs. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return 0;
}
