/*
 * Looks up section titles in packaged JSON files, going from an index reference to an English
 * title and from there to a translated one. Tables are read on demand and then stay in memory.
 * `read` loads the text, parses it off the calling thread with the parser it is handed, and turns
 * an exception into an empty table.
 */
#include "providers/selection/bsb_titles.h"

#include "providers/packaged_data/sensitive_asset_service.h"
#include "scripture/reference_format.h"
#include "utils/async.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

QHash<QString, QString> parseBaseTitles(const QString& text) {
    QHash<QString, QString> titles;
    for (const Json& section : parseJson(QStringView(text))) {
        const auto reader = JsonReader::orEmpty(section);
        const auto indexReference = reader.lenient<QString>("indexReference");
        const auto title = reader.lenient<QString>("title");
        // Entries that lack either part are dropped, so an empty lookup later means that the
        // section is unknown.
        if (!indexReference.isEmpty() && !title.isEmpty()) {
            titles.insert(indexReference, title);
        }
    }
    return titles;
}

QHash<QString, QString> parseTranslatedTitles(const QString& text) {
    return decodeJson<QHash<QString, QString>>(parseJson(QStringView(text)));
}

} // namespace

BsbTitles::BsbTitles(SensitiveAssetService& assets) : _assets(assets) {}

QCoro::Task<std::optional<QString>> BsbTitles::localizedTitle(QString indexReference,
                                                              QString language) {
    if (_baseTitles.isEmpty()) {
        _baseTitles = co_await read(u"assets/bsb_pericopes.json"_s, parseBaseTitles);
    }
    const QString english = _baseTitles.value(indexReference);
    if (english.isEmpty()) {
        co_return std::nullopt;
    }
    if (language == u"en") {
        co_return english;
    }
    // Tests for the language and not for content: an empty table is kept too, and its sections get
    // the formatted reference.
    if (!_translatedTitles.contains(language)) {
        const Titles titles =
            co_await read(u"assets/bsb_titles_%1.json"_s.arg(language), parseTranslatedTitles);
        _translatedTitles.insert(language, titles);
    }
    // The key is the English title, so sections that share one also share its translation.
    const QString translated = _translatedTitles.value(language).value(english);
    co_return translated.isEmpty() ? formatIndexReference(indexReference, language) : translated;
}

QCoro::Task<BsbTitles::Titles> BsbTitles::read(QString name, Titles (*parse)(const QString&)) {
    try {
        const QString text = co_await guarded(this, _assets.loadString(name));
        co_return co_await guarded(this, offThread([text, parse] { return parse(text); }));
    } catch (const std::exception&) {
        co_return Titles();
    }
}

} // namespace orvel
