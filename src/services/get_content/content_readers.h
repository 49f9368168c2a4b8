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
    [[nodiscard]] BibleService* bible() const { return _bible.reader; }
    [[nodiscard]] FiaContentService* guides() const { return _guides.reader; }

    /// After the entry's bundle changed: the reader of its kind reloads before its next use.
    void invalidateFor(const CatalogEntry& entry);
    void invalidateAll();
    [[nodiscard]] bool isBibleStale() const { return _bible.stale; }
    [[nodiscard]] bool isGuidesStale() const { return _guides.stale; }

private:
    struct Reload {
        quint64 id = 0;
        Promise<> done;
    };

    /// One reader: whether it loads afresh before its next use, and the load under way.
    template <typename Reader>
    struct Gated {
        /// Owned by the application, which may end before a download that a closed page left
        /// running.
        QPointer<Reader> reader;
        bool stale = true;
        std::optional<Reload> reload;
    };

    template <typename Reader>
    [[nodiscard]] QCoro::Task<Reader*> loaded(Gated<Reader> ContentReaders::* gated);
    template <typename Reader>
    [[nodiscard]] QCoro::Task<> runReload(Gated<Reader> ContentReaders::* gated, Reload reload);
    /// A reader's first load, or its load afresh.
    [[nodiscard]] QCoro::Task<> load(BibleService& bible, bool afresh) const;
    [[nodiscard]] QCoro::Task<> load(FiaContentService& guides, bool afresh) const;

    Gated<BibleService> _bible;
    Gated<FiaContentService> _guides;
    QString _guideLanguage = QStringLiteral("eng");
    quint64 _reloads = 0;
};

} // namespace orvel
