/*
 * Puts a kit window with an empty home on the screen, and runs the work that a benchmark's changes
 * leave pending.
 */
#include "bench/kit_window/shown_kit_window.h"

#include "bench/harness/benchmark.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/overlays/page.h"

#include <QCoreApplication>

namespace orvel::bench {

void settle() {
    QCoreApplication::processEvents();
    settleLayouts();
    // Events that the layouts themselves post come too late for the first pass.
    QCoreApplication::processEvents();
}

ShownKitWindow::ShownKitWindow(std::optional<QSize> size) {
    window.ui().pages.setHome(new QWidget);
    if (size) {
        // Resized before it is shown, so it does not appear at another size first.
        window.resize(*size);
    }
    showOnScreen(window);
}

} // namespace orvel::bench
