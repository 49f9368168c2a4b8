#include "services/get_content/content_readers.h"

#include "services/readers/bible/bible_service.h"
#include "services/readers/guides/fia_content_service.h"
#include "utils/async.h"

#include <QScopeGuard>

namespace orvel {

ContentReaders::ContentReaders(BibleService* bible, FiaContentService* guides)
    : _bible(bible), _guides(guides) {}

QCoro::Task<BibleService*> ContentReaders::bibleLoaded() {
    if (!_bible) {
        co_return nullptr;
    }
    while (true) {
        if (!_bible) {
            co_return nullptr;
        }
        if (!_bibleStale) {
            if (_bibleReload) {
                co_await guarded(this, _bibleReload->done.task());
                continue;
            }
            if (!_bible->isLoaded()) {
                co_await guarded(this, guarded(_bible, _bible->initialize()));
            }
            co_return _bible.data();
        }
        _bibleStale = false;
        const Reload reload{.id = ++_reloads, .done = {}};
        _bibleReload = reload;
        co_await guarded(this, runReload(true, reload));
    }
}

QCoro::Task<FiaContentService*> ContentReaders::guidesLoaded() {
    if (!_guides) {
        co_return nullptr;
    }
    while (true) {
        if (!_guides) {
            co_return nullptr;
        }
        if (!_guidesStale) {
            if (_guidesReload) {
                co_await guarded(this, _guidesReload->done.task());
                continue;
            }
            if (!_guides->isLoaded()) {
                co_await guarded(this, guarded(_guides, _guides->refresh(_guideLanguage)));
            }
            co_return _guides.data();
        }
        _guidesStale = false;
        const Reload reload{.id = ++_reloads, .done = {}};
        _guidesReload = reload;
        co_await guarded(this, runReload(false, reload));
    }
}

QCoro::Task<> ContentReaders::runReload(bool bible, Reload reload) {
    std::optional<Reload>& running = bible ? _bibleReload : _guidesReload;
    // However the reload ends, cancelled too when its reader went first, its waiters look again:
    // else they would wait, and keep this alive, for as long as they keep this alive.
    const auto end = qScopeGuard([alive = QPointer(this), &running, reload] {
        // A reload that another replaced meanwhile is not trusted: the caller looks again.
        if (alive && running && running->id == reload.id) {
            running.reset();
        }
        reload.done.resolve();
    });
    if (bible) {
        co_await guarded(this, guarded(_bible, _bible->reload()));
    } else {
        co_await guarded(this, guarded(_guides, _guides->reload(_guideLanguage)));
    }
}

void ContentReaders::invalidateFor(const CatalogEntry& entry) {
    switch (entry.contentType) {
    case ContentType::bibleText:
        _bibleStale = true;
        break;
    case ContentType::studyGuide:
    case ContentType::keyTerms:
        _guidesStale = true;
        break;
    default:
        break;
    }
}

void ContentReaders::invalidateAll() {
    _bibleStale = true;
    _guidesStale = true;
}

} // namespace orvel
