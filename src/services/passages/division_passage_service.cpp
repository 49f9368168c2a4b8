/*
 * Makes the passage lists of the built-in divisions, once for each pair of division and language,
 * and lets later callers share the result. `load` calls `prepare`, which stores a promise and
 * launches `fill` for a new pair; `fill` reads the assets, has a worker build the list and
 * resolves the promise. A failed read becomes empty text and an unreadable list becomes an empty
 * one, so neither reaches the caller as an error.
 */
#include "services/passages/division_passage_service.h"

#include "providers/packaged_data/sensitive_asset_service.h"
#include "services/passages/division_passages.h"
#include "services/passages/division_rules.h"
#include "utils/async.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(passageLog, "orvel.passages", QtInfoMsg)

QList<Pericope> packagedPassages(const QString& listText, const QString& titlesText,
                                 const QString& language) {
    // A file that `read` could not get ends here, before the parser would warn of it as
    // unreadable.
    if (listText.isEmpty()) {
        return {};
    }
    using Titles = QHash<QString, QString>;
    const auto titlesJson = tryParseJson(QStringView(titlesText));
    // Missing or damaged titles cost the translations alone: the list is still made without them.
    const auto titles = titlesJson ? tryDecodeJson<Titles>(*titlesJson) : std::nullopt;
    try {
        return localizePericopes(parsePericopeList(listText), language, titles.value_or(Titles()));
    } catch (const JsonError& error) {
        qCWarning(passageLog) << "A packaged passage list is unreadable:" << error.what();
        return {};
    }
}

} // namespace

QCoro::Task<QList<Pericope>> DivisionPassageService::load(DivisionType division,
                                                          const QString& language) {
    prepare(division, language);
    return _lists.at({division, language}).task();
}

void DivisionPassageService::prepare(DivisionType division, const QString& language) {
    // An entry already there is left as it is, resolved or on its way, so no list is made twice.
    const auto [entry, isNew] = _lists.try_emplace({division, language});
    if (isNew) {
        launch(fill(entry->second, division, language));
    }
}

QCoro::Task<> DivisionPassageService::fill(List list, DivisionType division, QString language) {
    if (division == DivisionType::chapter) {
        list.resolve(co_await offThread([language] { return buildChapterPericopes(language); }));
    } else if (isPackagedDivision(division)) {
        const QString text = co_await read(u"assets/%1_pericopes.json"_s.arg(codeOf(division)));
        QString titles;
        if (division == DivisionType::bsb && language != u"en") {
            titles = co_await read(u"assets/bsb_titles_%1.json"_s.arg(language));
        }
        list.resolve(co_await offThread([=] { return packagedPassages(text, titles, language); }));
    } else {
        // Resolved all the same, so that whoever awaits such a division is not left waiting.
        list.resolve({});
    }
}

QCoro::Task<QString> DivisionPassageService::read(QString name) {
    try {
        co_return co_await guarded(this, _assets.loadString(name));
    } catch (const std::exception& error) {
        // The category starts at info, so this stays out of the log unless debug output is turned
        // on for it.
        qCDebug(passageLog) << name << "is not available:" << error.what();
        co_return QString();
    }
}

} // namespace orvel
