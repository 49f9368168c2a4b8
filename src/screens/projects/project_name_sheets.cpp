/*
 * Builds the sheets that create a project and rename one, both around the same name field. The
 * create sheet gathers type, name, stages and the backup choice in its own members, and refresh()
 * brings the controls into line with them after a change. Its create() turns those choices into a
 * project, waits for it to be saved and finishes the sheet with it as the result. The rename sheet
 * holds just the id of its project and writes the new name straight to the project store. Both
 * keep a reference to the context, which has to outlive them.
 */
#include "screens/projects/project_name_sheets.h"

#include "models/projects/stage_labels.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "screens/projects/project_stages_sheet.h"
#include "screens/projects/projects_context.h"
#include "screens/projects/submit_button.h"
#include "services/backup/backup_state_service.h"
#include "services/backup/sheet/cloud_backup_error_message.h"
#include "services/projects/project_creation.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "utils/typed_name.h"
#include "views/context/navigator.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/controls/toggles.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/projects/project_type_picker.h"

namespace orvel {
namespace {

TextField* projectNameField(const AppLocalizations& l10n, const QString& name, Callback onSubmit) {
    return new TextField({.text = name,
                          .label = l10n.projectName(),
                          .hint = l10n.projectNameHint(),
                          .icon = Icon::Edit,
                          .autofocus = true,
                          .onSubmit = std::move(onSubmit)});
}

class CreateProjectSheet final : public Sheet {
public:
    // The callbacks given to the controls reach members that are set up later, such as the stages
    // row from the name field, so none of them may run before construction is over.
    explicit CreateProjectSheet(const ProjectsContext& app)
        : Sheet(app.ui, SheetOptions{.title = app.l10n().newProject(),
                                     .icon = Icon::FolderOpen,
                                     .spacing = 16}),
          _app(app),
          _types(new ProjectTypePicker(app.ui, Align::Start,
                                       [this](ProjectType type) {
                                           _type = type;
                                           refresh();
                                       })),
          // Enter creates nothing: it moves on to the next choice, so the keyboard keeps its place.
          _name(projectNameField(app.l10n(), {},
                                 [this] { _stagesRow->setFocus(Qt::TabFocusReason); })),
          _stagesRow(new ListRow({.title = app.l10n().stagesTitle(),
                                  .icon = Icon::LayersOutlined,
                                  .trailing = iconView(Icon::ChevronRight),
                                  .decoration = {.color = colors::surfaceContainer, .radius = 12},
                                  .onTap = [this] { editStages(); }})),
          _backup(new SwitchRow({.title = app.l10n().welcomeCloudBackupTitle(),
                                 .icon = Icon::Cloud,
                                 .padding = {4, 8},
                                 .onChanged = [this](bool on) { _backUp = on; }})),
          _submit(new SubmitButton(Icon::Add, app.l10n().createProject(),
                                   [this] { launch(create()); })) {
        _stagesRow->setObjectName(u"create-stages-row"_s);
        _backup->setObjectName(u"create-cloud-backup"_s);
        add(_types);
        add(_name);
        add(_stagesRow);
        add(_backup);
        // Comes before the first refresh(), which asks whether a backup can be offered.
        ensureBackupStatesLoaded();
        footer().add(_submit);
        connect(_name, &TextField::textChanged, this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        const QString missing = projectEntryHint(_app.l10n(), hasName(), _type.has_value());
        _types->setSelected(_type);
        _stagesRow->setSubtitle(localizedStageMode(_app.l10n(), _stages.mode));
        // An empty hint means that nothing is missing. With a name typed but no type picked, the
        // button is held back and given the hint; while busy it is held back with no hint, since
        // nothing is left for the user to fill in.
        _submit->setReady(missing.isEmpty() && !_busy, _busy ? QString() : missing);
        _submit->setBusy(_busy, _app.l10n().welcomeSettingUp());
        setShown(*_backup, canOfferCloudBackup());
        _stagesRow->setAvailable(!_busy);
        _backup->setEnabled(!_busy);
    }

    void ensureBackupStatesLoaded() {
        ManagedCloudBackupStateService& states = _app.cloudBackup.states;
        try {
            if (_app.cloudBackup.isConfigured) {
                states.ensureInitialized();
            }
        } catch (const std::exception&) {
            // Without the states the switch only stays hidden.
        }
    }

    /// Offered only where this identity already backs a project up.
    [[nodiscard]] bool canOfferCloudBackup() const {
        return mayBackUpNewProject(_app.state, _app.cloudBackup);
    }

    void editStages() {
        // The stages live in this sheet until the project is created, so keeping them touches no
        // store. The guarded pointer covers a save that arrives after this sheet has gone: it is
        // then dropped, and the answer is the same.
        const auto keep = [self = QPointer(this)](const ProjectStageList& stages) {
            if (self) {
                self->_stages = stages;
                self->refresh();
            }
            return StageListUpdate{};
        };
        showProjectStagesSheet(ui(), {.stages = _stages, .save = keep});
    }

    QCoro::Task<> create() {
        // A second tap while the first creation is still waiting ends here, so it cannot make a
        // second project.
        if (_busy || !_type || !hasName()) {
            co_return;
        }
        // The wish stays set even when refresh() hides the switch, so it counts only if a backup
        // can still be offered now.
        const bool backUp = _backUp && canOfferCloudBackup();
        const Project project =
            newProjectFrom(_app.state, {.name = _name->text(), .type = *_type, .stages = _stages},
                           _app.clock.now());
        // A project that could not be saved leaves the user where they were, in a collection's
        // view too, which choosing the new project ended.
        const Collection* viewed = _app.state.collections().viewedCollection();
        // Keeps the id and not the pointer, which belongs to the store and may not outlast the
        // wait below. Empty stands for no collection being viewed.
        const QString viewedId = viewed ? viewed->id : QString();
        // Set before the wait, so the controls are already locked when the event loop runs again.
        _busy = true;
        refresh();
        try {
            co_await guarded(this, createProject(_app.state, _app.cloudBackup, project, backUp,
                                                 _app.l10n().backupRecoveryNoIdentity(),
                                                 _app.l10n().backupRecoveryCloudUnknownError()));
        } catch (const ProjectCreationFailed&) {
            if (!viewedId.isEmpty()) {
                _app.navigator.enterCollectionView(viewedId);
            }
            // The sheet stays for another try.
            _busy = false;
            refresh();
            ui().snackBars.showError(_app.l10n().projectCreateFailed());
            co_return;
        } catch (const std::exception&) {
            // Any other failure is reported as one of the backup, and control goes on to finish():
            // the caller still gets the project.
            ui().snackBars.show(cloudBackupFailedMessage(_app.l10n(), std::current_exception()));
        }
        finish(project);
    }

    [[nodiscard]] bool hasName() const { return hasVisibleText(_name->text()); }

    const ProjectsContext& _app;
    std::optional<ProjectType> _type;
    ProjectStageList _stages;
    ProjectTypePicker* _types;
    TextField* _name;
    ListRow* _stagesRow;
    SwitchRow* _backup;
    SubmitButton* _submit;
    bool _backUp = false;
    bool _busy = false;
};

class RenameProjectSheet final : public Sheet {
public:
    RenameProjectSheet(const ProjectsContext& app, const Project& project)
        : Sheet(app.ui, SheetOptions{.title = app.l10n().renameProject(), .icon = Icon::Edit}),
          _app(app),
          _projectId(project.id),
          _name(projectNameField(app.l10n(), printableLine(project.name), [this] { save(); })) {
        auto* submit =
            new SubmitButton(Icon::Check, app.l10n().renameSaveButton(), [this] { save(); });
        add(_name);
        footer().add(submit);
        // The signal below tells of later edits only, so the name the field opens with is judged
        // here.
        submit->setReady(hasVisibleText(_name->text()));
        connect(_name, &TextField::textChanged, submit,
                [submit](const QString& name) { submit->setReady(hasVisibleText(name)); });
    }

private:
    void save() {
        const QString name = typedName(_name->text());
        // Enter in the field comes here without passing the button, so the name is checked again,
        // this time as it would be stored.
        if (!hasVisibleText(name)) {
            return;
        }
        // Looked up afresh by id, so that whatever else changed in the project while the sheet was
        // open is kept. If it is no longer found, nothing is written and the sheet just closes.
        if (const Project* stored = _app.state.projects().findProject(_projectId)) {
            Project project = *stored;
            project.name = name;
            // The new time also moves the project in the selector, where live projects stand by
            // last change: one renamed now comes right after the active one.
            project.updatedAt = _app.clock.now();
            _app.state.projects().updateProject(std::move(project));
        }
        dismiss();
    }

    const ProjectsContext& _app;
    QString _projectId;
    TextField* _name;
};

} // namespace

// Not a coroutine itself, so the sheet is shown during the call, whether or not the result is
// awaited.
QCoro::Task<std::optional<Project>> showCreateProjectSheet(const ProjectsContext& app) {
    return app.ui.sheets.show(new CreateProjectSheet(app)).result<Project>();
}

void showRenameProjectSheet(const ProjectsContext& app, const Project& project) {
    app.ui.sheets.show(new RenameProjectSheet(app, project));
}

} // namespace orvel
