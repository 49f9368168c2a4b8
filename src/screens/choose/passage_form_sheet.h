#pragma once

#include "services/passages/passage_form.h"
#include "views/kit/overlays/sheet.h"

namespace orvel {

class Clock;
class KeyedColumn;
class RangeEntryView;

/// The form for adding or editing a custom passage, or for correcting a reference. It finishes
/// with a `CustomPassage`.
class PassageFormSheet : public Sheet {
    Q_OBJECT

public:
    /// Says what is wrong with a passage, if anything is.
    using Validator = std::function<std::optional<QString>(const CustomPassage&)>;

    PassageFormSheet(const Ui& ui, const Clock& clock, PassageForm form, Validator validator = {});

private:
    void addTitleField();
    void addReferenceFields();
    void addSectionsCounter();
    void showAddedRanges();
    void addRange();
    void save();
    void showError(const QString& message);

    const Clock& _clock;
    PassageForm _form;
    Validator _validator;
    KeyedColumn* _addedRanges = nullptr;
    Label* _rangeCaption = nullptr;
    RangeEntryView* _entry = nullptr;
    Label* _error;
};

} // namespace orvel
