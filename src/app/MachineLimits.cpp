// The settings the machine fixes itself, shown as such.
#include "app/PondwickDlg.h"

void CPondwickDlg::ApplyMachineLimits() {
    // Every machine so far lets the window set every field.
}
