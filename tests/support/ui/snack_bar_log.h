#pragma once

#include "views/kit/overlays/snack_bar.h"

#include <QStringList>

namespace orvel::test {

/// Every bar that a host shows, in order, noted as it shows: a bar that times out before the test
/// comes to read it is still seen, however slow the machine.
class SnackBarLog {
public:
    explicit SnackBarLog(SnackBarHost& bars) : _bars(bars) {
        QObject::connect(&bars, &SnackBarHost::currentChanged, &_receiver, [this] {
            if (const QString text = _bars.currentText(); !text.isEmpty()) {
                _shown.append(text);
            }
        });
    }

    /// The bars shown since the last take, those still waiting their turn included: each is shown
    /// and taken off the window, so that none is left to outlast the test.
    [[nodiscard]] QStringList take() {
        while (!_bars.currentText().isEmpty()) {
            _bars.hideCurrent();
        }
        return std::exchange(_shown, {});
    }

private:
    SnackBarHost& _bars;
    QObject _receiver;
    QStringList _shown;
};

} // namespace orvel::test
