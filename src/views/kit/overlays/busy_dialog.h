#pragma once

#include "utils/task.h"
#include "views/kit/ui.h"

#include <QPointer>

namespace orvel {

class Label;
class Sheet;

/// How much room a busy dialog's spinner and text take.
enum class BusyDialogSize {
    /// A small spinner centred beside a line of text, with room above and below.
    Compact,
    /// A larger spinner beside text that may run over several lines.
    Large,
};

struct BusyDialogOptions {
    QString message;
    BusyDialogSize size = BusyDialogSize::Large;
    /// Its object name, by which tests find it.
    QString name;
};

/// A dialog that covers the window while work runs: a spinner and its text. Neither a tap outside
/// nor "back" closes it; only `close` does, even when something opened above it. A default one is
/// closed.
class BusyDialog {
public:
    BusyDialog() = default;

    /// Opens the dialog over whatever the window shows.
    [[nodiscard]] static BusyDialog open(const Ui& ui, const BusyDialogOptions& options);
    /// Opens the dialog and ends once it is on screen.
    [[nodiscard]] static QCoro::Task<BusyDialog> show(Ui ui, BusyDialogOptions options);

    void setMessage(const QString& message);
    void close();
    /// Closes the dialog and ends once its widget is gone.
    [[nodiscard]] static QCoro::Task<> closeAndWait(BusyDialog dialog);
    /// False from the moment it closes, though its widget goes a turn of the event loop later.
    [[nodiscard]] bool isOpen() const;

private:
    BusyDialog(Sheet* dialog, Label* text);

    QPointer<Sheet> _dialog;
    QPointer<Label> _text;
};

} // namespace orvel
