#pragma once

#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class DesktopShell;

/// The line that names the service behind the helper. With an address, a tap opens its page in
/// the browser.
class HelperAttribution final : public QWidget {
    Q_OBJECT

public:
    HelperAttribution(const Ui& ui, DesktopShell& desktop, const QString& address);
};

} // namespace orvel
