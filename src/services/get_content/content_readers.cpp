/*
 * Hands out the Bible service and the study-guide reader ready for use, reloading one first when
 * its content has changed. Invalidation raises a stale flag and loads nothing; the next caller of
 * that reader clears the flag and runs the reload, while callers arriving meanwhile wait on its
 * promise and then look again.
 */
#include "services/get_content/content_readers.h"

#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"

#include <QScopeGuard>

namespace orvel {

ContentReaders::ContentReaders(BibleService* bible, FiaContentService* guides)
    : _bible{.reader = bible}, _guides{.reader = guides} {}

QCoro::Task<BibleService*> ContentReaders::bibleLoaded() {
    return loaded(&ContentReaders::_bible);
}

QCoro::Task<FiaContentService*> ContentReaders::guidesLoaded() {
    return loaded(&ContentReaders::_guides);
}

template <typename Reader>
QCoro::Task<Reader*> ContentReaders::loaded(Gated<Reader> ContentReaders::* gated) {
    // Every wait is followed by a fresh look, since the reader may have gone or been marked stale
    // again meanwhile.
    while (true) {
        Gated<Reader>& one = this->*gated;
        if (!one.reader) {
            co_return nullptr;
        }
        if (!one.stale) {
            if (one.reload) {
                co_await guarded(this, one.reload->done.task());
                continue;
            }
            if (!one.reader->isLoaded()) {
                co_await guarded(this, guarded(one.reader.data(), load(*one.reader, false)));
            }
            co_return one.reader.data();
        }
        // Cleared before the load starts, so that an invalidation during the load raises it again
        // and the loop reloads once more before returning.
        one.stale = false;
        const Reload reload{.id = ++_reloads, .done = {}};
        one.reload = reload;
        co_await guarded(this, runReload(gated, reload));
    }
}

template <typename Reader>
QCoro::Task<> ContentReaders::runReload(Gated<Reader> ContentReaders::* gated, Reload reload) {
    // However the reload ends, cancelled too when its reader went first, its waiters look again:
    // else they would wait, and keep this alive, for as long as they keep this alive.
    const auto end = qScopeGuard([alive = QPointer(this), gated, reload] {
        // A reload that another replaced meanwhile is not trusted: the caller looks again.
        if (alive) {
            // While reload 4 runs, an invalidation can let another caller start 5; when 4 ends,
            // the ids differ and 5 stays registered for its waiters.
            std::optional<Reload>& running = (alive->*gated).reload;
            if (running && running->id == reload.id) {
                running.reset();
            }
        }
        reload.done.resolve();
    });
    Reader* reader = (this->*gated).reader.data();
    co_await guarded(this, guarded(reader, load(*reader, true)));
}

QCoro::Task<> ContentReaders::load(BibleService& bible, bool afresh) const {
    return afresh ? bible.reload() : bible.initialize();
}

QCoro::Task<> ContentReaders::load(FiaContentService& guides, bool afresh) const {
    return afresh ? guides.reload(_guideLanguage) : guides.refresh(_guideLanguage);
}

void ContentReaders::invalidateFor(const CatalogEntry& entry) {
    switch (entry.contentType) {
    case ContentType::bibleText:
        _bible.stale = true;
        break;
    // Guides and key terms share one reader; kinds without a case leave both readers as they are.
    case ContentType::studyGuide:
    case ContentType::keyTerms:
        _guides.stale = true;
        break;
    default:
        break;
    }
}

void ContentReaders::invalidateAll() {
    _bible.stale = true;
    _guides.stale = true;
}

} // namespace orvel
