// The program's entry: the one application object and the framework's start.
#include "app/PondwickApp.h"
#include "res/Resources.h"

namespace {
CPondwickApp theApp;
} // namespace

int main(int argc, char** argv) {
    return pondwick::ui::AfxWinMain(argc, argv, pondwick::res::Module());
}
