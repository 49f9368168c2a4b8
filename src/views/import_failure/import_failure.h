#pragma once

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace orvel {

class AppLocalizations;
struct Ui;

struct ImportFailureOptions {
    /// The wording of the first set-up, for a state that did not load whole.
    bool isSetup = false;
    /// Shows an ordinary failure's text in the screen's own way; a plain snack bar when empty.
    std::function<void(const QString&)> showOrdinaryError{};
};

/// Says why an import failed, while `view` is still shown: the instructions to reopen the
/// application when its stored state did not load whole, else the failure's own words or
/// `fallback`. `error` may be empty.
void presentImportFailure(const Ui& ui, const QPointer<QWidget>& view,
                          const std::exception_ptr& error, const QString& fallback,
                          const ImportFailureOptions& options = {});

/// The text for an import failure; the first that applies: the state did not load whole, a bundle
/// failure already in the user's words, a file too large to be read from a cloud or network
/// folder, else `fallback`.
[[nodiscard]] QString importFailureMessage(const std::exception_ptr& error,
                                           const AppLocalizations& l10n, const QString& fallback);

/// A dialog, without a title, holding `text` and one "Done" button that closes it.
void showNotReadyInstructionDialog(const Ui& ui, const QPointer<QWidget>& view,
                                   const QString& text);

/// Whether the failure, or one of its causes, is the error that a cloud or network folder gives
/// for a file too large for it to hand over.
[[nodiscard]] bool isWindowsFileTooLargeError(const std::exception_ptr& error);

} // namespace orvel
