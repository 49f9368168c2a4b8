#pragma once

#include "services/key_terms/term_audio_source.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/lists/row_list_model.h"
#include "views/kit/theme/icon.h"
#include "views/kit/ui.h"

namespace orvel {

class TermAudioPlayback;

/// A key term in a list or, without a term id, a heading.
struct TermListRow {
    QString termId{};
    /// Empty for a term that is known only by its recordings.
    QString title{};
    /// The title stands in for a missing rendering.
    bool showsSourceWord = false;
    QString subtitle{};
    /// What a screen reader says in place of an empty title.
    QString spokenTitle{};
    Icon icon = Icon::None;
    QString audio{};
    TermAudioKind audioKind = TermAudioKind::recording;
    /// Where there is no play button.
    Icon trailingIcon = Icon::None;

    [[nodiscard]] bool isHeading() const { return termId.isEmpty(); }
    [[nodiscard]] QString name() const { return title.isEmpty() ? spokenTitle : title; }
    [[nodiscard]] QString description() const { return subtitle; }
    [[nodiscard]] bool isTappable() const { return !isHeading(); }

    bool operator==(const TermListRow&) const = default;
};

} // namespace orvel

Q_DECLARE_TYPEINFO(orvel::TermListRow, Q_RELOCATABLE_TYPE);

namespace orvel {

/// A list of key terms, each with a button that plays its audio.
class TermListView final : public ListView {
    Q_OBJECT

public:
    TermListView(const Ui& ui, TermAudioPlayback& playback);

    using Rows = RowListModel<TermListRow>;

    void setRows(QList<TermListRow> rows) { _rows->setRows(std::move(rows)); }
    /// Rows worked out away from the window from those shown, for a long list.
    void setRows(Rows::Replacement<TermListRow> rows) { _rows->setRows(std::move(rows)); }
    [[nodiscard]] const QList<TermListRow>& rows() const { return _rows->rows(); }
    /// Whether these are the rows shown, not merely equal to them.
    [[nodiscard]] bool shows(const QList<TermListRow>& rows) const { return _rows->holds(rows); }

signals:
    void termTapped(const QString& termId);

private:
    TermListView(const Ui& ui, TermAudioPlayback& playback, RowListModel<TermListRow>* rows);

    RowListModel<TermListRow>* _rows;
};

} // namespace orvel
