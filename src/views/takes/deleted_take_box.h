#pragma once

#include "utils/task.h"
#include "utils/text.h"

#include <QWidget>

namespace orvel {

class IconButton;
class Label;
struct TranslationRecording;
struct ViewContext;

/// A take in the bin, faded: what tells it apart, its length and that it is deleted, beside a
/// button that restores it and one that deletes it for good once the user confirms.
class DeletedTakeBox final : public QWidget {
    Q_OBJECT

public:
    /// `lead`, which tells the take apart, comes first in the row.
    DeletedTakeBox(const ViewContext& app, QString takeId, QWidget* lead);

    /// Shows the take's length, and the texts in the interface language.
    void setTake(const TranslationRecording& take);
    /// What a reader hears the take called, as a deleted take has no name: what `lead` shows of
    /// it, when anything, then its length and that it is deleted, and, when other takes would be
    /// heard alike, its `place` among them.
    [[nodiscard]] QString readerName(const QString& lead, PlaceAmongAlike place = {}) const;
    [[nodiscard]] QWidget* restoreButton() const;

private:
    QCoro::Task<> deletePermanently();

    const ViewContext& _app;
    QString _takeId;
    Label* _length;
    Label* _state;
    IconButton* _restore;
    IconButton* _delete;
};

} // namespace orvel
