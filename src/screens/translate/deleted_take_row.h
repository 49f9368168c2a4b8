#pragma once

#include "screens/translate/take_row.h"
#include "screens/translate/translate_context.h"

namespace orvel {

class DeletedTakeBox;
class Tag;

/// A take in the bin, which can be restored or deleted for good.
class DeletedTakeRow : public TakeRow {
    Q_OBJECT

public:
    DeletedTakeRow(const TranslateContext& app, QString takeId);

    void setEntry(const TakeListEntry& entry) override;
    [[nodiscard]] QWidget* keyboardEntry() const override;

private:
    Tag* _source;
    DeletedTakeBox* _box;
};

} // namespace orvel
