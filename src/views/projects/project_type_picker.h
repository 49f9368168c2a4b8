#pragma once

#include "models/projects/project_type.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/ui.h"

namespace orvel {

class IconView;
class Label;

/// One type of project to choose. A tap only reports: the owner decides what is selected.
class TypeChip : public Tappable {
    Q_OBJECT

public:
    TypeChip(const Ui& ui, ProjectType type, Callback onTap);

    [[nodiscard]] ProjectType type() const { return _type; }
    void setSelected(bool selected);

protected:
    void nextCheckState() override {}

private:
    ProjectType _type;
    IconView* _icon;
    Label* _name;
};

/// Asks what kind of project it is, with a chip for each type that a user can create.
class ProjectTypePicker : public QWidget {
    Q_OBJECT

public:
    ProjectTypePicker(const Ui& ui, Align align, std::function<void(ProjectType)> onChosen);

    /// Focusing the picker focuses the chosen type, or the first without one.
    void setSelected(std::optional<ProjectType> type);

private:
    QList<TypeChip*> _chips;
};

/// Says what a new project still lacks; empty when it has both a name and a type.
[[nodiscard]] QString projectEntryHint(const AppLocalizations& l10n, bool hasName, bool hasType);

} // namespace orvel
