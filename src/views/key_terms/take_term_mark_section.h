#pragma once

#include "models/term_occurrences/term_occurrence_rows.h"
#include "views/key_terms/key_terms_context.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/kit/lists/row_list_model.h"
#include "views/term_marks/take_rewrite_notice.h"

#include <QWidget>

namespace orvel {

class IconButton;
class ListView;
class TermAudioPlayback;

/// The places where a term is marked on the project's takes, each to be played, and those on the
/// take in the recorder, each to be removed. Hidden while there are none.
class TakeTermMarkSection final : public QWidget {
public:
    TakeTermMarkSection(const KeyTermsContext& app, TermAudioPlayback& playback, QString termId,
                        TermDetailOptions options);

    /// What a reader hears the list of places as, such as the term's word.
    void setListName(const QString& name);

private:
    struct Row {
        TermOccurrenceRow occurrence;
        bool isRemovable = false;
        /// The recorder refuses edits for the moment.
        bool isLocked = false;

        [[nodiscard]] QString name() const { return occurrence.line; }
        [[nodiscard]] bool isTappable() const { return occurrence.seek() || isRemovable; }
        bool operator==(const Row&) const = default;
    };
    class Delegate;

    [[nodiscard]] std::optional<LiveTake> liveTake() const;
    [[nodiscard]] QList<TermMarkSeek> seeks() const;
    void loadTakes();
    void refresh();
    void refreshPlayback();
    void activate(const Row& row, bool onButton);

    const KeyTermsContext& _app;
    TermAudioPlayback& _playback;
    QString _termId;
    TermDetailOptions _options;
    /// Stands in for the creation time of a take that is not stored yet.
    Timestamp _sessionOpenedAt;
    /// Kept, since the recorder reports far more often than the stored takes change.
    QList<TermMarkTakeView> _takes;
    TakeRewriteNotice _rewriteNotice;

    RowListModel<Row>* _rows;
    ListView* _list;
    IconButton* _playAll;
};

} // namespace orvel
