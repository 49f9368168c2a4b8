#include "screens/share/tool_import_dialogs.h"

#include "utils/literals.h"
#include "utils/text.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/progress.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/overlays/sheet.h"

#include <QEvent>

namespace orvel {
namespace {

constexpr int actionHeight = 48;
/// The name field lines up with the radio row's text.
constexpr int nameIndent = 40;
constexpr int promptGap = 8;

/// Runs `onEnter` when the user presses on the watched widgets or moves the focus into them. A
/// press on a disabled field still reaches it: filters see events before the field ignores them.
class EntryWatcher final : public QObject {
public:
    EntryWatcher(QWidget* field, std::function<void()> onEnter)
        : QObject(field), _onEnter(std::move(onEnter)) {
        field->installEventFilter(this);
        for (QWidget* part : field->findChildren<QWidget*>()) {
            part->installEventFilter(this);
        }
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
            _onEnter();
        }
        return QObject::eventFilter(watched, event);
    }

    std::function<void()> _onEnter;
};

/// The dialog's answers while it is open.
struct TargetState {
    bool createNew = true;
    bool importAllTakes = false;
};

} // namespace

QCoro::Task<std::optional<ImportTargetChoice>>
showImportTargetDialog(Ui ui, ImportTargetQuestion question) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog({});
    dialog.setObjectName(u"share-import-target"_s);
    auto state = std::make_shared<TargetState>(
        TargetState{.createNew = !question.existingProject || !question.nameMatchesExisting});

    // The question sits closer to its answers than a dialog's message to its content.
    FlexLayout* body = column();
    body->add(new Label({.text = l10n.importChooseTargetPrompt(question.takeCount),
                         .style = type::bodyMedium.muted()}));
    body->add(gap(promptGap));
    auto* newRow = new RadioRow({.title = l10n.importTargetNewProject(),
                                 .iconColor = colors::primary,
                                 .checked = state->createNew,
                                 .padding = {0, 4}});
    newRow->setObjectName(u"import-target-new"_s);
    body->add(newRow);
    auto* name = new TextField({.text = question.suggestedName, .dense = true});
    name->setObjectName(u"import-target-name"_s);
    body->add(padded({nameIndent, 0, 0, 8}, name));
    RadioRow* existingRow = nullptr;
    if (question.existingProject) {
        existingRow =
            new RadioRow({.title = l10n.importTargetExistingProject(question.existingProject->name),
                          .iconColor = colors::primary,
                          .checked = !state->createNew,
                          .padding = {0, 4}});
        existingRow->setObjectName(u"import-target-existing"_s);
        body->add(existingRow);
    }
    if (question.showAllTakesToggle) {
        body->add(gap(4));
        body->add(new SwitchRow(
            {.title = question.allTakesTitle.value_or(l10n.bttImportAllTakes()),
             .subtitle = question.allTakesSubtitle.value_or(l10n.bttImportAllTakesSubtitle()),
             .padding = {0, 4},
             .onChanged = [state](bool on) { state->importAllTakes = on; }}));
    }
    dialog.add(body);

    dialog.addAction({.text = l10n.cancelButton(),
                      .kind = ButtonKind::Text,
                      .height = actionHeight,
                      .onTap = [&dialog] { dialog.dismiss(); }});
    Button* import = dialog.addAction(
        {.text = l10n.importLabel(),
         .height = actionHeight,
         .onTap = [&dialog, state, name,
                   id = question.existingProject ? question.existingProject->id : QString()] {
             if (state->createNew) {
                 dialog.finish(ImportTargetChoice{.newProjectName = trim(name->text()),
                                                  .importAllTakes = state->importAllTakes});
             } else {
                 dialog.finish(ImportTargetChoice{.existingProjectId = id,
                                                  .importAllTakes = state->importAllTakes});
             }
         }});
    dialog.setPrimaryAction(import);

    const auto refresh = [state, newRow, existingRow, name, import] {
        newRow->setChecked(state->createNew);
        if (existingRow) {
            existingRow->setChecked(!state->createNew);
        }
        name->setEnabled(state->createNew);
        import->setEnabled(!state->createNew || !isBlank(name->text()));
    };
    const auto choose = [state, refresh](bool createNew) {
        state->createNew = createNew;
        refresh();
    };
    QObject::connect(newRow, &RadioRow::toggled, newRow, [choose](bool on) {
        if (on) {
            choose(true);
        }
    });
    if (existingRow) {
        QObject::connect(existingRow, &RadioRow::toggled, existingRow, [choose](bool on) {
            if (on) {
                choose(false);
            }
        });
    }
    // Going into the name field, by tap or by key, chooses a new project.
    new EntryWatcher(name, [choose, name] {
        if (!name->isEnabled()) {
            choose(true);
            name->setFocus(Qt::MouseFocusReason);
        }
    });
    QObject::connect(name, &TextField::textChanged, name, [refresh] { refresh(); });
    refresh();
    co_return co_await dialog.result<ImportTargetChoice>();
}

QCoro::Task<> showAlreadyImportedDialog(Ui ui, QString text) {
    Sheet& dialog = ui.sheets.openDialog({.message = text});
    dialog.setObjectName(u"share-already-imported"_s);
    dialog.addAction(ui.l10n().continueButton(), [&dialog] { dialog.dismiss(); });
    co_await dialog.closed();
}

void ToolImportProgress::show(const Ui& ui, int done, int total) {
    const AppLocalizations& l10n = ui.l10n();
    QString text = l10n.avttImportInProgress();
    if (total >= 1) {
        text += u'\n' + QString::number(done) + u" / "_s + QString::number(total);
    }
    if (!_dialog) {
        Sheet& dialog = ui.sheets.openDialog({.dismissible = false});
        dialog.setObjectName(u"share-tool-import-progress"_s);
        _text = label(text, type::bodyLarge);
        dialog.add(row({.spacing = 20},
                       {new ProgressRing({.size = 32, .thickness = 3}), expanded(_text.data())}));
        _dialog = &dialog;
    } else if (_text) {
        _text->setText(text);
    }
}

void ToolImportProgress::hide() {
    if (_dialog) {
        _dialog->finish(true);
    }
    _dialog = nullptr;
}

} // namespace orvel
