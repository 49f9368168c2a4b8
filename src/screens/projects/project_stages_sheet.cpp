/*
 * Builds the sheet in which a project's stages are counted and named, and works out what a change
 * of mode does to the count. The sheet holds one accepted list, `_stages`, which its widgets
 * mirror. Taps on a mode or step button, a submitted or abandoned name field and the closing of
 * the sheet make a wanted list from `_stages` and the typed names, and hand it to `commit`. That
 * normalises it, offers it to the caller's `save`, and only on acceptance stores it and redraws
 * through `refresh`.
 */
#include "screens/projects/project_stages_sheet.h"

#include "models/projects/stage_labels.h"
#include "models/takes/translation_recording.h"
#include "providers/projects/project_store.h"
#include "utils/literals.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/list_row.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/overlays/sheet.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/status/community_stage_icon.h"

#include <algorithm>

namespace orvel {
namespace {

constexpr int usualStageCount = 6;

// The lower bound keeps a list from having no stages: 0 or a negative count becomes 1, and a count
// above `maxStageCount` becomes that limit.
int legalCount(int count) {
    return std::clamp(count, 1, maxStageCount);
}

/// One way of naming stages. Without an action it takes no taps.
class ModeRow final : public ListRow {
public:
    ModeRow(StageListMode mode, Icon icon, const QString& title, Callback onTap)
        : ListRow({.title = title,
                   .icon = icon,
                   .decoration = {.radius = 12},
                   .onTap = std::move(onTap)}),
          _mode(mode) {
        setObjectName(u"stages-mode-"_s + codeOf(mode));
        addTrailing(_check);
    }

    [[nodiscard]] StageListMode mode() const { return _mode; }

    // `refresh` calls this on every row, so the row left behind drops its check mark and bold
    // title in the same pass in which the new one gets them.
    void follow(StageListMode current) {
        const bool chosen = current == _mode;
        setSelected(chosen);
        title().setTextStyle(chosen ? type::bodyLarge.bold() : type::bodyLarge);
        _check->setVisible(chosen);
    }

private:
    StageListMode _mode;
    IconView* _check = iconView(Icon::CheckCircle, 24, colors::primary);
};

// The names depend on the language alone, so the card is built once from a list that holds nothing
// but the mode; `refresh` merely shows or hides it.
QWidget* communityStageNames(const AppLocalizations& l10n) {
    const ProjectStageList community{.mode = StageListMode::community};
    FlexLayout* names = column({.spacing = 14}, {});
    for (int stage = 1; stage <= communityStageCount; ++stage) {
        const QString name = localizedStageName(l10n, community, stage);
        auto* text = new Label({.text = name,
                                .style = type::bodyLarge,
                                .maxLines = 1,
                                .direction = stageNameDirection(name)});
        // The label is held to one line, so the tooltip gives the whole of a long name.
        text->setToolTip(name);
        names->add(row({.spacing = 16}, {new CommunityStageIcon(stage, 24, colors::slate), text}));
    }
    return card(names);
}

class ProjectStagesSheet final : public Sheet {
public:
    ProjectStagesSheet(const Ui& ui, ProjectStagesOptions options)
        : Sheet(ui, SheetOptions{.title = ui.l10n().stagesTitle(),
                                 .icon = Icon::LayersOutlined,
                                 .padding = {24, 4, 24, 24},
                                 .spacing = 4}),
          _options(std::move(options)),
          _stages(_options.stages.normalized()),
          _communityNames(communityStageNames(ui.l10n())) {
        addMode(StageListMode::none, Icon::VisibilityOffOutlined);
        addMode(StageListMode::numbered, Icon::Tag);
        addMode(StageListMode::community, Icon::GroupsOutlined);
        addMode(StageListMode::custom, Icon::EditOutlined);
        // The modes are one list of choices, which the arrows move through as well as Tab.
        QWidget* modes = boxed(_modeColumn);
        add(modes);
        letArrowsMoveFocus(*modes);
        addStepper();
        add(_communityNames);
        add(_nameColumn);
        // A name that is still being typed counts, too.
        connect(this, &Layer::closing, this, [this] { commit(withTypedNames()); });
        // Comes last, since it reads the stepper and the columns made above. It also creates the
        // name fields when the list starts out in custom mode.
        refresh();
    }

    ~ProjectStagesSheet() override {
        // A field loses the focus as the sheet goes, when there is nothing left to save it with.
        for (TextField* field : std::as_const(_nameFields)) {
            field->disconnect(this);
        }
    }

    /// As a group of choices, the sheet starts from the chosen one.
    void startAtChosenMode() {
        // The result is dereferenced without a check for the end, so each mode that `_stages` can
        // hold needs its own row from `addMode`.
        startFocusAt(**std::ranges::find(_modes, _stages.mode, &ModeRow::mode));
    }

private:
    void addMode(StageListMode mode, Icon icon) {
        const Callback choose = [this, mode] {
            if (mode != _stages.mode) {
                // Names are read from the fields before the mode changes, because a switch away
                // from custom removes the fields.
                commit(withStageMode(withTypedNames(), mode, _options.minimumCount));
            }
        };
        _modes.append(new ModeRow(mode, icon, localizedStageMode(ui().l10n(), mode),
                                  _options.editable ? choose : Callback()));
        _modeColumn->add(_modes.back());
    }

    void addStepper() {
        const auto stepButton = [this](Icon icon, const QString& tooltip, int step) {
            return new IconButton({.icon = icon,
                                   .tooltip = tooltip,
                                   .kind = ButtonKind::Tonal,
                                   .onTap = [this, step] {
                                       ProjectStageList stages = withTypedNames();
                                       // Starts from the effective count, which is the number on
                                       // show, so a tap on More at 6 asks for 7. The step checks
                                       // no bounds of its own: `refresh` turns Fewer off at 1 and
                                       // More off at `maxStageCount`.
                                       stages.count = _stages.effectiveCount() + step;
                                       commit(stages);
                                   }});
        };
        _fewer = stepButton(Icon::Remove, ui().l10n().stageFewer(), -1);
        _more = stepButton(Icon::Add, ui().l10n().stageMore(), 1);
        _fewer->setObjectName(u"stage-count-fewer"_s);
        _more->setObjectName(u"stage-count-more"_s);
        _count->setObjectName(u"stage-count"_s);
        _stepper = boxed(row({.padding = {0, 12, 0, 4}, .spacing = 28, .justify = Align::Center},
                             {_fewer, _count, _more}));
        add(_stepper);
    }

    void addNameField() {
        // The new field takes the next free place, and its label is one higher than its index:
        // with two fields present, the third has index 2 and label 3. `_stages` must already hold
        // the list to be shown, as the text comes from there.
        const qsizetype index = _nameFields.size();
        const auto commitNames = [this] { commit(withTypedNames()); };
        auto* field = _nameColumn->add<TextField>({.text = _stages.names.value(index),
                                                   .label = QString::number(index + 1),
                                                   .hint = ui().l10n().stageNameHint(),
                                                   .readOnly = !_options.editable,
                                                   .onSubmit = commitNames});
        field->setObjectName(u"stage-name-%1"_s.arg(index));
        field->setTextDirection(stageNameDirection(field->text()));
        // The field itself is the context here, so this connection outlasts `disconnect(this)`.
        // The one below, which commits, is bound to the sheet and goes with that call.
        connect(field, &TextField::textChanged, field, [field](const QString& name) {
            field->setTextDirection(stageNameDirection(name));
        });
        connect(field, &TextField::focusChanged, this, [commitNames](bool focused) {
            if (!focused) {
                commitNames();
            }
        });
        _nameFields.append(field);
    }

    // Fields are added and removed only at the end, so those that stay are not rebuilt when the
    // count changes: from 6 to 4, the fields with indexes 5 and 4 go, in that order. Outside
    // custom mode the target is 0.
    void refresh() {
        const int count = _stages.effectiveCount();
        const bool isCustom = _stages.mode == StageListMode::custom;
        while (_nameFields.size() > (isCustom ? count : 0)) {
            TextField* field = _nameFields.takeLast();
            // Disconnected before it is hidden: hiding a focused field takes its focus away, and
            // the handler would then commit in the middle of this loop.
            field->disconnect(this);
            field->hide();
            field->deleteLater();
        }
        while (isCustom && _nameFields.size() < count) {
            addNameField();
        }
        for (ModeRow* mode : std::as_const(_modes)) {
            mode->follow(_stages.mode);
        }
        _count->setText(QString::number(count));
        _fewer->setEnabled(_options.editable && count > 1);
        _more->setEnabled(_options.editable && count < maxStageCount);
        _stepper->setVisible(isCustom || _stages.mode == StageListMode::numbered);
        _communityNames->setVisible(_stages.mode == StageListMode::community);
    }

    /// Outside the custom mode there are no fields, and the list keeps the names it has.
    [[nodiscard]] ProjectStageList withTypedNames() const {
        ProjectStageList stages = _stages;
        // Only names that have a field are replaced; names past the last field stay as `_stages`
        // has them.
        for (qsizetype index = 0; index < _nameFields.size(); ++index) {
            stages.names[index] = _nameFields[index]->text();
        }
        return stages;
    }

    // A list that equals the current one after normalising ends here, so a name saved as its field
    // lost the focus is not saved again when the sheet closes. `save` is called unchecked, so an
    // editable sheet must be given one; a read-only sheet returns before it.
    void commit(const ProjectStageList& wanted) {
        const ProjectStageList stages = wanted.normalized();
        if (!_options.editable || stages.sameContent(_stages)) {
            return;
        }
        const StageListUpdate answer = _options.save(stages);
        if (!answer.denied && !answer.blockingStage) {
            _stages = stages;
            // `_stages` is replaced first, since `refresh` and the fields it adds read from it.
            refresh();
            return;
        }
        // After a refusal the fields go back to the accepted names. The mode rows and the count
        // need no repair, as they change only in `refresh`, which has not run.
        for (qsizetype index = 0; index < _nameFields.size(); ++index) {
            _nameFields[index]->setText(_stages.names.value(index));
        }
        if (answer.blockingStage) {
            ui().snackBars.show(ui().l10n().stageBlocked(*answer.blockingStage));
        }
    }

    // Must stay declared before `_stages`: members are initialised in this order, and `_stages` is
    // made from the options once they have been moved in here.
    ProjectStagesOptions _options;
    ProjectStageList _stages;
    FlexLayout* _modeColumn = column({.spacing = 4}, {});
    QList<ModeRow*> _modes;
    QWidget* _stepper = nullptr;
    IconButton* _fewer = nullptr;
    IconButton* _more = nullptr;
    Label* _count = label({}, type::headlineMedium.bold());
    QWidget* _communityNames;
    FlexLayout* _nameColumn = column({.spacing = 4}, {});
    // In stage order, so a field's place in the list is the index of its name.
    QList<TextField*> _nameFields;
};

} // namespace

void showProjectStagesSheet(const Ui& ui, ProjectStagesOptions options) {
    auto* sheet = new ProjectStagesSheet(ui, std::move(options));
    ui.sheets.show(sheet);
    sheet->startAtChosenMode();
}

ProjectStageList withStageMode(const ProjectStageList& stages, StageListMode mode,
                               int minimumCount) {
    int count = communityStageCount;
    if (mode == StageListMode::none) {
        // An unset list has no count to keep and becomes 1. A set one keeps its count although no
        // stages show, so a list of 4 that is switched off still says 4 when numbering returns.
        count = stages.isUnset() ? 1 : legalCount(stages.count);
    } else if (mode != StageListMode::community) {
        // The minimum applies before the upper limit: with a minimum of 4, an unset list gets
        // max(6, 4) = 6 and a list of 2 gets 4, and then `maxStageCount` caps the result.
        count =
            legalCount(std::max(stages.isUnset() ? usualStageCount : stages.count, minimumCount));
    }
    return {.mode = mode, .count = count, .names = stages.names, .updatedAt = stages.updatedAt};
}

} // namespace orvel
