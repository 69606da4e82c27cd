// The child the console runner's tests start: "--ready NAME" sets that named event once it runs, "--go NAME"
// waits for that one before it goes on, "--say TEXT" prints TEXT. Started with any other words, as a planted
// copy of a system tool is, it prints "planted".
#include <cstring>
#include <string>
#include <windows.h>

namespace {

void Print(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

} // namespace

int main(int argc, char** argv) {
    bool known = argc > 1 && (argc - 1) % 2 == 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--ready") == 0) {
            HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[i + 1]);
            if (ready == nullptr) {
                return 2;
            }
            SetEvent(ready);
            CloseHandle(ready);
        } else if (std::strcmp(argv[i], "--go") == 0) {
            HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, argv[i + 1]);
            if (go == nullptr) {
                return 2;
            }
            WaitForSingleObject(go, INFINITE); // blocks until the test lets it go
            CloseHandle(go);
        } else if (std::strcmp(argv[i], "--say") == 0) {
            Print(std::string(argv[i + 1]) + "\r\n");
        } else {
            known = false;
        }
    }
    if (!known) {
        Print("planted\r\n");
    }
    return 0;
}
