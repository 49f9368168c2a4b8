#pragma once

#include "models/content/catalog_entry.h"
#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/promise.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace orvel {

/// The application's Bible service and study-guide reader as the download screen uses them: after
/// the screen changed installed content, each is loaded afresh before its next use here, and every
/// caller meanwhile waits for that one reload.
class ContentReaders : public QObject {
    Q_OBJECT

public:
    /// Either may be null where the application has none; then it gives nothing.
    ContentReaders(BibleService* bible, FiaContentService* guides);

    /// The study-guide language a fresh load chooses.
    void setGuideLanguage(const QString& language) { _guideLanguage = language; }

    /// The Bible service, loaded; null when there is none. Passes a load's failure on.
    [[nodiscard]] QCoro::Task<BibleService*> bibleLoaded();
    [[nodiscard]] QCoro::Task<FiaContentService*> guidesLoaded();
    [[nodiscard]] BibleService* bible() const { return _bible; }
    [[nodiscard]] FiaContentService* guides() const { return _guides; }

    /// After the entry's bundle changed: the reader of its kind reloads before its next use.
    void invalidateFor(const CatalogEntry& entry);
    void invalidateAll();
    [[nodiscard]] bool isBibleStale() const { return _bibleStale; }
    [[nodiscard]] bool isGuidesStale() const { return _guidesStale; }

private:
    struct Reload {
        quint64 id = 0;
        Promise<> done;
    };

    [[nodiscard]] QCoro::Task<> runReload(bool bible, Reload reload);

    /// Owned by the application, which may end before a download that a closed page left running.
    QPointer<BibleService> _bible;
    QPointer<FiaContentService> _guides;
    QString _guideLanguage = QStringLiteral("eng");
    bool _bibleStale = true;
    bool _guidesStale = true;
    std::optional<Reload> _bibleReload;
    std::optional<Reload> _guidesReload;
    quint64 _reloads = 0;
};

} // namespace orvel
