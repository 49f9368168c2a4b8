/*
 * Asks where imported takes should go, tells of an import that was already done, and shows
 * progress while takes are copied in. The target dialog shares one TargetForm between its widgets:
 * targetBody() and addTargetActions() create the widgets and store them in it,
 * followTargetChoice() connects them, and refresh() brings them in line with the answer. Import
 * finishes the dialog with the choice read from the form, and Cancel dismisses it. The progress
 * dialog is opened by the first show() and reused until hide().
 */
#include "screens/share/tool_import_dialogs.h"

#include "l10n/display_text.h"
#include "models/projects/project.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "views/kit/controls/label.h"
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
    // The field becomes the parent, so the watcher is deleted along with it.
    EntryWatcher(QWidget* field, std::function<void()> onEnter)
        : QObject(field), _onEnter(std::move(onEnter)) {
        field->installEventFilter(this);
        // The parts inside the field get presses and focus of their own. Those that exist now are
        // watched; one added later would not be.
        for (QWidget* part : field->findChildren<QWidget*>()) {
            part->installEventFilter(this);
        }
    }

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
            _onEnter();
        }
        // The base class returns false, so the event still reaches the widget after `onEnter` has
        // run.
        return QObject::eventFilter(watched, event);
    }

    std::function<void()> _onEnter;
};

/// The dialog's answers while it is open, and the widgets that show them.
struct TargetForm {
    // The single source for both radio rows: refresh() derives their checks from it, so they can't
    // both stay checked.
    bool createNew = true;
    bool importAllTakes = false;
    RadioRow* newRow = nullptr;
    /// Only when an existing project is offered.
    RadioRow* existingRow = nullptr;
    TextField* name = nullptr;
    Button* import = nullptr;

    // Needs `newRow`, `name` and `import` to be set. An existing target can be imported into
    // whatever the name field holds, while a new project needs a name with visible text. Clearing
    // the name therefore disables Import until the user types again or picks the existing project.
    void refresh() const {
        newRow->setChecked(createNew);
        if (existingRow) {
            existingRow->setChecked(!createNew);
        }
        name->setEnabled(createNew);
        import->setEnabled(!createNew || hasVisibleText(name->text()));
    }

    void choose(bool createNewProject) {
        createNew = createNewProject;
        refresh();
    }

    // Fills in either the new name or the existing id, never both, so the receiver can tell the
    // target by which one is present.
    [[nodiscard]] ImportTargetChoice choice(const QString& existingId) const {
        if (createNew) {
            return {.newProjectName = typedName(name->text()), .importAllTakes = importAllTakes};
        }
        return {.existingProjectId = existingId, .importAllTakes = importAllTakes};
    }
};

RadioRow* targetRow(const QString& title, bool checked, const QString& name) {
    auto* row = new RadioRow({.title = title,
                              .titleLines = 2,
                              .iconColor = colors::primary,
                              .checked = checked,
                              .padding = {0, 4}});
    row->setObjectName(name);
    return row;
}

/// The question sits closer to its answers than a dialog's message to its content.
FlexLayout* targetBody(const AppLocalizations& l10n, const ImportTargetQuestion& question,
                       const std::shared_ptr<TargetForm>& form) {
    FlexLayout* body = column();
    body->add(new Label({.text = l10n.importChooseTargetPrompt(question.takeCount),
                         .style = type::bodyMedium.muted()}));
    body->add(gap(promptGap));
    form->newRow =
        targetRow(l10n.importTargetNewProject(), form->createNew, u"import-target-new"_s);
    body->add(form->newRow);
    form->name =
        new TextField({.text = question.suggestedName, .name = l10n.projectName(), .dense = true});
    form->name->setObjectName(u"import-target-name"_s);
    body->add(padded({nameIndent, 0, 0, 8}, form->name));
    // Without an offered project `existingRow` stays null, which refresh() and
    // followTargetChoice() check for.
    if (question.existingProject) {
        form->existingRow = targetRow(l10n.importTargetExistingProject(
                                          projectNameInText(l10n, question.existingProject->name)),
                                      !form->createNew, u"import-target-existing"_s);
        body->add(form->existingRow);
    }
    if (question.showAllTakesToggle) {
        body->add(gap(4));
        body->add(new SwitchRow(
            {.title = question.allTakesTitle.value_or(l10n.bttImportAllTakes()),
             .subtitle = question.allTakesSubtitle.value_or(l10n.bttImportAllTakesSubtitle()),
             .padding = {0, 4},
             .onChanged = [form](bool on) { form->importAllTakes = on; }}));
    }
    return body;
}

void addTargetActions(Sheet& dialog, const AppLocalizations& l10n,
                      const ImportTargetQuestion& question,
                      const std::shared_ptr<TargetForm>& form) {
    dialog.addAction({.text = l10n.cancelButton(),
                      .kind = ButtonKind::Text,
                      .height = actionHeight,
                      .onTap = [&dialog] { dialog.dismiss(); }});
    // The id is copied into the handler. It is empty when no project is offered, but then
    // `createNew` starts true and no row can turn it off, so choice() doesn't use the empty id.
    form->import = dialog.addAction(
        {.text = l10n.importLabel(),
         .height = actionHeight,
         .onTap = [&dialog, form,
                   id = question.existingProject ? question.existingProject->id : QString()] {
             dialog.finish(form->choice(id));
         }});
    dialog.setPrimaryAction(form->import);
}

/// A row chosen, or a step into the name field, by tap or by key, changes the target.
void followTargetChoice(const std::shared_ptr<TargetForm>& form) {
    // Reacts to switching on alone, so a row that refresh() unchecks can't count as an answer. The
    // handlers here share ownership of the form, which keeps it alive as long as the connections.
    QObject::connect(form->newRow, &RadioRow::toggled, form->newRow, [form](bool on) {
        if (on) {
            form->choose(true);
        }
    });
    if (form->existingRow) {
        QObject::connect(form->existingRow, &RadioRow::toggled, form->existingRow, [form](bool on) {
            if (on) {
                form->choose(false);
            }
        });
    }
    // Going into the name field chooses a new project.
    new EntryWatcher(form->name, [form] {
        // An enabled field means a new project is already chosen. Otherwise choose() must run
        // before setFocus(), because a disabled widget doesn't accept the focus.
        if (!form->name->isEnabled()) {
            form->choose(true);
            form->name->setFocus(Qt::MouseFocusReason);
        }
    });
    // Typing can make the name empty or usable, so Import is checked again at each change.
    QObject::connect(form->name, &TextField::textChanged, form->name, [form] { form->refresh(); });
}

} // namespace

QCoro::Task<std::optional<ImportTargetChoice>>
showImportTargetDialog(Ui ui, ImportTargetQuestion question) {
    const AppLocalizations& l10n = ui.l10n();
    Sheet& dialog = ui.sheets.openDialog({});
    dialog.setObjectName(u"share-import-target"_s);
    // The existing project is preselected just when one is offered and its name matches: !true ||
    // !true gives false for `createNew`. With an offered project whose name differs, !true ||
    // !false gives true, and the new project is preselected.
    auto form = std::make_shared<TargetForm>(
        TargetForm{.createNew = !question.existingProject || !question.nameMatchesExisting});
    dialog.add(targetBody(l10n, question, form));
    addTargetActions(dialog, l10n, question, form);
    followTargetChoice(form);
    // Comes last, as it dereferences the widgets that the calls above put into the form.
    form->refresh();
    co_return co_await dialog.result<ImportTargetChoice>();
}

QCoro::Task<> showAlreadyImportedDialog(Ui ui, QString text) {
    Sheet& dialog = ui.sheets.openDialog({.message = text});
    dialog.setObjectName(u"share-already-imported"_s);
    dialog.addAction(ui.l10n().continueButton(), [&dialog] { dialog.dismiss(); });
    // Waits for the closing itself, not for an answer, so every way of closing ends the task.
    co_await dialog.closed();
}

void ToolImportProgress::show(const Ui& ui, int done, int total) {
    const AppLocalizations& l10n = ui.l10n();
    QString text = l10n.avttImportInProgress();
    // With a total of 0 there is nothing to count against, and the message stands without numbers.
    // For 0 of 2 the second line reads "0 / 2".
    if (total >= 1) {
        // Left to right in every language: a right-to-left line would read "2 / 0" for 0 of 2.
        text += u'\n' + isolated(QString::number(done) + u" / "_s + QString::number(total));
    }
    // Also false after hide(), so a later show() opens a new dialog.
    if (_dialog.isOpen()) {
        _dialog.setMessage(text);
    } else {
        _dialog = BusyDialog::open(ui, {.message = text, .name = u"share-tool-import-progress"_s});
    }
}

void ToolImportProgress::hide() {
    _dialog.close();
}

} // namespace orvel
