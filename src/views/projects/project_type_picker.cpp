#include "views/projects/project_type_picker.h"

#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/flow_layout.h"
#include "views/projects/project_type_icon.h"

#include <algorithm>

namespace orvel {

TypeChip::TypeChip(const Ui& ui, ProjectType type, Callback onTap)
    : Tappable({.onTap = std::move(onTap)}),
      _type(type),
      _icon(iconView(projectTypeIcon(type), 16)),
      _name(label({}, type::labelLarge, 1)) {
    setLayout(row({.padding = {12, 13}, .spacing = 6}, {_icon, _name}));
    // One type of several, of which the user chooses one.
    setAccessibleRole(QAccessible::RadioButton);
    setCheckable(true);
    setSelected(false);
    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _name->setText(localizedLabel(_type, l10n));
        setAccessibleName(_name->text());
        // With room for the bold name, so that choosing a chip does not move the others.
        _name->setMinimumWidth(textWidth(_name->text(), type::labelLarge.bold()));
    });
}

void TypeChip::setSelected(bool selected) {
    const QColor tint = colorOf(_type);
    const QColor content = selected ? tint : colors::onSurfaceVariant;
    setChecked(selected);
    setDecoration({.color = faded(tint, selected ? 0.12 : 0),
                   .radius = 24,
                   .border = selected ? tint : colors::outline,
                   .borderWidth = selected ? 2.0 : 1.0});
    _icon->setColor(content);
    _name->setTextStyle((selected ? type::labelLarge.bold() : type::labelLarge).colored(content));
}

ProjectTypePicker::ProjectTypePicker(const Ui& ui, Align align,
                                     std::function<void(ProjectType)> onChosen) {
    FlowLayout* chips = flow({.justify = align}, {});
    for (const ProjectType type : allProjectTypes) {
        // Resource projects only ever arrive from others.
        if (type != ProjectType::resource) {
            _chips.append(new TypeChip(ui, type, [onChosen, type] { onChosen(type); }));
            chips->addWidget(_chips.back());
        }
    }
    Label* question = label({}, type::titleSmall.muted());
    ui.onLanguage(this, [question](const AppLocalizations& l10n) {
        question->setText(l10n.projectTypeLabel());
    });
    setLayout(column({.spacing = 12}, {aligned(align, question), chips}));
    // A group of choices, which Tab comes into at the chosen one and leaves, and the arrows move
    // through.
    letArrowsMoveAcross(*this);
    enterChoicesAtChosen(*this, [this]() -> QWidget* {
        const auto chosen = std::ranges::find_if(_chips, &TypeChip::isChecked);
        return chosen == _chips.cend() ? nullptr : *chosen;
    });
    setSelected(std::nullopt);
}

void ProjectTypePicker::setSelected(std::optional<ProjectType> type) {
    // Focused as a whole, the group starts at its choice, as a group of radio buttons does.
    setFocusProxy(_chips.first());
    for (TypeChip* chip : std::as_const(_chips)) {
        chip->setSelected(chip->type() == type);
        if (chip->type() == type) {
            setFocusProxy(chip);
        }
    }
}

QString projectEntryHint(const AppLocalizations& l10n, bool hasName, bool hasType) {
    if (hasType) {
        return hasName ? QString() : l10n.projectNeedsName();
    }
    return hasName ? l10n.projectNeedsType() : l10n.projectNeedsTypeAndName();
}

} // namespace orvel
