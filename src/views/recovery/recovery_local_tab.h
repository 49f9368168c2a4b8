#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/ui.h"

#include <QWidget>

namespace orvel {

class Button;
class FlexLayout;

/// The Local tab of the backup sheet: a recovery package to export, and the recovery code.
class RecoveryLocalTab : public QWidget {
public:
    /// What the sheet is doing, which decides what the tab offers.
    struct Flags {
        bool initialising = true;
        bool exporting = false;
        bool cloudBusy = false;
        bool hasProjects = false;

        bool operator==(const Flags&) const = default;
    };

    RecoveryLocalTab(const Ui& ui, Callback onExport, Callback onShowQr);

    void setFlags(const Flags& flags);

private:
    void refresh();

    Ui _ui;
    Flags _flags;
    QWidget* _loading = nullptr;
    QWidget* _empty = nullptr;
    QWidget* _actions = nullptr;
    Button* _export = nullptr;
    Button* _showQr = nullptr;
};

} // namespace orvel
