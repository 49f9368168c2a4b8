#pragma once

#include "models/passages/division_type.h"
#include "screens/choose/choose_context.h"

#include <QWidget>

namespace orvel {

class Label;
class PassageChooser;
class SegmentedButton;

/// What the selector calls a division, which also names the list of its passages to a reader.
[[nodiscard]] QString divisionName(DivisionType division, const AppLocalizations& l10n);

/// The divisions that are on offer, over a line that says what the chosen one is.
class DivisionSelector : public QWidget {
    Q_OBJECT

public:
    DivisionSelector(const ChooseContext& app, PassageChooser& chooser);

    void refresh();

    [[nodiscard]] bool hasDivisions() const { return !_divisions.isEmpty(); }
    [[nodiscard]] bool hasDescription() const;

private:
    const ChooseContext& _app;
    PassageChooser& _chooser;
    QList<DivisionType> _divisions;
    SegmentedButton* _segments;
    Label* _description;
    QWidget* _descriptionLine;
};

} // namespace orvel
