#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/layout/surface.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class DesktopShell;

/// What the chat shows while its first answer is on its way: the helper's mark, pulsing, over a
/// line that counts the wait.
class HelperConnecting final : public QWidget {
    Q_OBJECT

public:
    explicit HelperConnecting(const Ui& ui);
};

/// The line that names the service behind the helper. With an address, a tap opens its page in
/// the browser.
class HelperAttribution final : public QWidget {
    Q_OBJECT

public:
    HelperAttribution(const Ui& ui, DesktopShell& desktop, const QString& address);
};

/// Says above a take that someone else's text arrived on it, until it is dismissed.
class HelperWorkArrivedNote final : public Surface {
    Q_OBJECT

public:
    explicit HelperWorkArrivedNote(Callback onDismiss);
};

} // namespace orvel
