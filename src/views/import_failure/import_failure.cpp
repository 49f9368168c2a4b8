/*
 * Turns the exception that ended an import into words for the user and shows them. A stored state
 * that did not load whole gets a dialog; other failures go to the caller's own display or a snack
 * bar, worded by importFailureMessage. Exceptions arrive as exception_ptr, so a type is found by
 * rethrowing and catching, and a bundle failure is followed through its causes.
 */
#include "views/import_failure/import_failure.h"

#include "l10n/app_localizations.h"
#include "providers/orvel_app_state.h"
#include "services/bundles/bundle_exception.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QWidget>

#include <set>
#include <system_error>

namespace orvel {
namespace {

// The text is lowered first, so the phrases here must stay in lower case to match.
bool messageNamesWindowsFileTooLarge(const QString& text) {
    const QString lower = text.toLower();
    return lower.contains(u"0x800700df") || lower.contains(u"file size exceeds the limit allowed");
}

// 223 is 0xDF, the low word of 0x800700DF. Read unsigned that is 2147942623; less 4294967296 it is
// -2147024673.
bool isFileTooLargeCode(int code) {
    // ERROR_FILE_TOO_LARGE, and the same as an HRESULT read unsigned and signed.
    return code == 223 || static_cast<unsigned>(code) == 2147942623U || code == -2147024673;
}

// Null when the exception is of another type. `error` must not be empty, since rethrowing an empty
// pointer is undefined; the callers test it first.
template <typename Exception>
const Exception* as(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& matching) {
        // The object lives as long as any exception_ptr to it, which the caller holds.
        return &matching;
    } catch (...) {
        return nullptr;
    }
}

// Both are the stored state's doing, not the file's.
bool isNotReady(const std::exception_ptr& error) {
    return error && (as<AppStateNotReadyException>(error) != nullptr ||
                     as<StoreUnreadableException>(error) != nullptr);
}

} // namespace

bool isWindowsFileTooLargeError(const std::exception_ptr& error) {
    std::set<const void*> visited;
    std::exception_ptr current = error;
    while (current) {
        const auto* any = as<std::exception>(current);
        // A cause that was met before would keep the loop going for ever; the failed insert ends
        // it.
        if (!visited.insert(any ? static_cast<const void*>(any) : nullptr).second) {
            return false;
        }
        if (const auto* system = as<std::system_error>(current)) {
            if (isFileTooLargeCode(system->code().value())) {
                return true;
            }
            const QString text = QString::fromLocal8Bit(system->what()) + u' ' +
                                 QString::fromStdString(system->code().message());
            if (messageNamesWindowsFileTooLarge(text)) {
                return true;
            }
        }
        // A bundle failure has a cause to go on to. Another exception ends the chain and is judged
        // by its text.
        const auto* bundle = as<BundleException>(current);
        if (bundle == nullptr) {
            return any != nullptr &&
                   messageNamesWindowsFileTooLarge(QString::fromUtf8(any->what()));
        }
        current = bundle->cause();
    }
    return false;
}

QString importFailureMessage(const std::exception_ptr& error, const AppLocalizations& l10n,
                             const QString& fallback) {
    if (!error) {
        return fallback;
    }
    if (isNotReady(error)) {
        return l10n.importNotReadyFailed();
    }
    // Stands before the size test: a bundle failure worded for the user keeps its words even when
    // its cause is a file too large.
    if (const auto* bundle = as<BundleException>(error); bundle && bundle->userFacing()) {
        return bundle->message();
    }
    if (isWindowsFileTooLargeError(error)) {
        return l10n.importFileTooLargeLocalCopy();
    }
    return fallback;
}

void showNotReadyInstructionDialog(const Ui& ui, const QPointer<QWidget>& view,
                                   const QString& text) {
    if (view.isNull()) {
        return;
    }
    Sheet& dialog = ui.sheets.openDialog({.message = text});
    dialog.addPrimaryAction(ui.l10n().doneButton(), [&dialog] { dialog.dismiss(); });
}

void presentImportFailure(const Ui& ui, const QPointer<QWidget>& view,
                          const std::exception_ptr& error, const QString& fallback,
                          const ImportFailureOptions& options) {
    // QPointer turns null once the widget is deleted, so an import that outlasts its view shows
    // nothing.
    if (view.isNull()) {
        return;
    }
    const AppLocalizations& l10n = ui.l10n();
    // Handled ahead of importFailureMessage, which has no wording for the set-up.
    if (isNotReady(error)) {
        showNotReadyInstructionDialog(
            ui, view, options.isSetup ? l10n.welcomeNotReadyFailed() : l10n.importNotReadyFailed());
        return;
    }
    const QString text = importFailureMessage(error, l10n, fallback);
    if (options.showOrdinaryError) {
        options.showOrdinaryError(text);
    } else {
        ui.snackBars.show(text);
    }
}

} // namespace orvel
