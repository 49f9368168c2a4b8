/*
 * Offers the copy, export and import actions for a take's section texts and tells the user in
 * snack bars how they went. open() shows the first action sheet; copying and exporting then pass
 * through withFormat(), which settles the format, while importing passes through
 * chooseImportSource(), and both import sources end in report(). The reading and writing itself is
 * left to the editor's transfer(), which the coroutines await through guarded(). The editor is
 * held by reference, so it has to outlive the menu.
 */
#include "views/section_text/section_text_menu.h"

#include "services/section_text/section_text_editor.h"
#include "utils/async.h"
#include "utils/text.h"
#include "views/file_delivery/sheet_delivery_view.h"
#include "views/import_failure/import_failure.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/kit/overlays/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvel {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a status
// without a message. A cancelled import breaks out and yields an empty string.
QString messageFor(const TextImportOutcome& outcome, const AppLocalizations& l10n) {
    using enum TextImportOutcome::Status;
    switch (outcome.status) {
    case imported:
        return l10n.verseTextImported(outcome.filled, outcome.added, outcome.skipped);
    case noVerses:
        return l10n.noVersesFound();
    case notOnDevice:
        return l10n.importFileNotOnDevice();
    case failed:
        return importFailureMessage(outcome.error, l10n, l10n.importFailed());
    case cancelled:
        break;
    }
    return {};
}

} // namespace

QString sectionTextKindLabel(const AppLocalizations& l10n, SectionTextKind kind) {
    return kind == SectionTextKind::transcription ? l10n.transcriptionLabel()
                                                  : l10n.backTranslationLabel();
}

SectionTextMenu::SectionTextMenu(const Ui& ui, SectionTextEditor& editor)
    : _ui(ui), _editor(editor) {}

void SectionTextMenu::open() {
    const AppLocalizations& l10n = _ui.l10n();
    // The entries capture these helpers by copy, because they are tapped after open() has returned
    // and its locals are gone.
    const auto copyAs = [this](VerseTextFormat format) { launch(copy(format)); };
    const auto exportAs = [this](VerseTextFormat format) { launch(exportText(format)); };
    QList<SheetAction> actions{{.icon = Icon::ContentCopy,
                                .label = l10n.copyVerseText(),
                                .action = [this, copyAs] { withFormat(copyAs); }},
                               {.icon = Icon::Upload,
                                .label = l10n.exportVerseText(),
                                .action = [this, exportAs] { withFormat(exportAs); }}};
    // An import changes the texts, so a read-only editor offers copying and exporting alone.
    if (!_editor.isReadOnly()) {
        actions.append({.icon = Icon::Download, .label = l10n.importVerseText(), .action = [this] {
                            chooseImportSource();
                        }});
    }
    launch(showActionSheet(_ui, this, actions));
}

void SectionTextMenu::withFormat(const std::function<void(VerseTextFormat)>& action) {
    // Without USFM there is just one format left, so the action runs at once with plain text and
    // no second sheet appears.
    if (!_editor.transfer().isUsfmAvailable()) {
        action(VerseTextFormat::plainText);
        return;
    }
    // Each entry copies `action`: the parameter is a reference to the caller's function, which may
    // be gone by the time a format is tapped.
    launch(showActionSheet(_ui, this,
                           {{.icon = Icon::ShortText,
                             .label = _ui.l10n().formatPlainText(),
                             .action = [action] { action(VerseTextFormat::plainText); }},
                            {.icon = Icon::Description,
                             .label = _ui.l10n().formatUsfm(),
                             .action = [action] { action(VerseTextFormat::usfm); }}}));
}

void SectionTextMenu::chooseImportSource() {
    const auto fromFile = [this] { launch(report(_editor.transfer().importFromFile())); };
    const auto fromClipboard = [this] {
        // The clipboard is read on the tap, so text copied while the sheet was open counts.
        launch(report(_editor.transfer().importText(QGuiApplication::clipboard()->text())));
    };
    launch(showActionSheet(
        _ui, this,
        {{.icon = Icon::Download, .label = _ui.l10n().importFromFile(), .action = fromFile},
         {.icon = Icon::ContentPaste,
          .label = _ui.l10n().pasteFromClipboard(),
          .action = fromClipboard}}));
}

QCoro::Task<> SectionTextMenu::copy(VerseTextFormat format) {
    // Blank text leaves the clipboard as it was, so an earlier copy is not lost to an empty one.
    if (const QString text = co_await guarded(this, _editor.transfer().serialize(format));
        isBlank(text)) {
        _ui.snackBars.show(_ui.l10n().nothingToCopy());
    } else {
        copyToClipboard(_ui, text);
    }
}

QCoro::Task<> SectionTextMenu::exportText(VerseTextFormat format) {
    // The label is taken before the wait, so it names the kind that was selected when the export
    // began.
    const QString kindLabel = sectionTextKindLabel(_ui.l10n(), _editor.texts().kind());
    const TextExportOutcome outcome = co_await guarded(
        this, _editor.transfer().exportText(format, kindLabel, deliveryViewFor(_ui, this)));
    const AppLocalizations& l10n = _ui.l10n();
    if (outcome == TextExportOutcome::nothingToExport) {
        _ui.snackBars.show(l10n.nothingToExport());
    } else if (outcome != TextExportOutcome::cancelled) {
        _ui.snackBars.clear();
        _ui.snackBars.show(outcome == TextExportOutcome::exported ? l10n.verseTextExported()
                                                                  : l10n.exportFailed());
    }
}

// The task is taken by value, so this coroutine's frame owns it until the import is done.
QCoro::Task<> SectionTextMenu::report(QCoro::Task<TextImportOutcome> importing) {
    const TextImportOutcome outcome = co_await guarded(this, std::move(importing));
    _ui.snackBars.show(messageFor(outcome, _ui.l10n()));
}

} // namespace orvel
