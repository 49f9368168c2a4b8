#pragma once

#include "screens/translate/take_row.h"
#include "screens/translate/translate_context.h"
#include "utils/task.h"

namespace orvel {

class IconButton;
class Label;
class Tag;

/// A take in the bin, which can be restored or deleted for good.
class DeletedTakeRow : public TakeRow {
    Q_OBJECT

public:
    DeletedTakeRow(const TranslateContext& app, QString takeId);

    void setEntry(const TakeListEntry& entry) override;
    [[nodiscard]] QWidget* keyboardEntry() const override;

private:
    QCoro::Task<> deletePermanently();

    const TranslateContext& _app;
    QString _takeId;
    Tag* _source;
    Label* _length;
    Label* _state;
    IconButton* _restore;
    IconButton* _delete;
};

} // namespace orvel
