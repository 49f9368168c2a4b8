#pragma once

#include "models/term_marks/term_mark_edits.h"
#include "services/recorder/recorder_options.h"

#include <QHash>
#include <QObject>

namespace orvel {

class RecorderPlayback;
class RecorderSession;

/// What the key term chips, the catalog and the flags do to the term marks of the open take. It
/// publishes those marks, so that the key term sheets can show them before the take is stored.
class TermMarking final : public QObject {
    Q_OBJECT

public:
    TermMarking(RecorderSession& session, RecorderPlayback& playback, const RecorderHost& host);
    ~TermMarking() override;

    [[nodiscard]] const TermOptions& options() const { return _options; }
    void setOptions(TermOptions options);

    /// By term id, for the terms that are marked.
    [[nodiscard]] QHash<QString, int> termMarkCounts() const;
    [[nodiscard]] TermFlagPaint termMarkCaption(const TakeTermMark& mark) const;
    /// The mark that was visited, for as long as the cursor stays on it.
    [[nodiscard]] std::optional<TakeTermMark> removableTermMark() const;

    /// Steps through the marks of a marked term; otherwise, and while playing, marks it.
    void handleTermChipTap(const QString& termId);
    /// Adds a further mark.
    void handleTermLongPress(const QString& termId);
    void removeSelectedTermMark();
    void openTermMark(const TakeTermMark& mark);
    [[nodiscard]] bool hasCatalog() const { return _host.showTermCatalog != nullptr; }
    [[nodiscard]] QCoro::Task<> openTermCatalog();

    [[nodiscard]] LiveTermAccess liveAccess();
    /// Ends the live session, so that the sheets turn to the stored take.
    void handOffTermSession();
    void resumeTermSession(QSet<QString> changedRecordingIds);

private:
    [[nodiscard]] const PassageTermOption* optionFor(const QString& termId) const;
    [[nodiscard]] bool takesInput() const;
    [[nodiscard]] bool hasTermMarkPosition() const;
    [[nodiscard]] TermCatalogRequest catalogRequest() const;
    /// Opens the term instead when there is no position to mark it at.
    void markOrInspect(const QString& termId);
    void addTermMark(const QString& termId, qint64 positionMs);
    void removeTermMark(const TakeTermMark& mark);
    void publishTermSession();

    RecorderSession& _session;
    RecorderPlayback& _playback;
    const RecorderHost& _host;
    TermOptions _options;
    QHash<QString, PassageTermOption> _termOptionsById;
    std::shared_ptr<TermSessionPublication> _publication;
    QSet<QString> _changedRecordingIds;
    bool _handedOff = false;
};

} // namespace orvel
