#pragma once

#include "utils/task.h"
#include "views/kit/theme/icon.h"
#include "views/kit/ui.h"

#include <QList>

namespace orvel {

/// One row of an action sheet or a menu.
struct SheetAction {
    Icon icon = Icon::None;
    QString label;
    /// Beside the label where both fit on one line, else under it.
    QString detail;
    /// Marks a destructive row, which is set apart at the end. Usually `colors::error`.
    QColor color;
    std::function<void()> action;
    bool enabled = true;
};

/// Opens a sheet of actions. Choosing one closes the sheet and then runs it, unless `owner` has
/// died. The task ends when the sheet has closed; it need not be awaited.
QCoro::Task<> showActionSheet(const Ui& ui, QObject* owner, const QList<SheetAction>& actions,
                              const QString& title = {});

/// Opens the actions as a small menu at `anchor`, or at a point in it.
void showMenu(const Ui& ui, QWidget* anchor, const QList<SheetAction>& actions,
              std::optional<QPoint> position = {});

} // namespace orvel
