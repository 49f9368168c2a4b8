/*
 * Makes catalogue documents as JSON and answers HTTPS requests with them and with files from the
 * fixture folder. The constructor starts the server first, because the catalogue it serves must
 * carry the server's own port. From then on requests go through `answer`, which looks at the
 * current catalogue and at the switches and name sets that a test changes between downloads.
 * `reset` puts all of these back while the server keeps running, so addresses given out before
 * stay good.
 */
#include "support/content/content_catalogue_server.h"

#include "support/content/fixture_content.h"
#include "utils/files.h"
#include "utils/json.h"

#include <QFile>

namespace orvel::test {
namespace {

// Must match the address in the fixture catalogue byte for byte: a replacement that finds nothing
// leaves the text as it was, and downloads would then not come here.
constexpr char fixtureBaseUrl[] = "https://content.orvel.test";

// A shape with more languages than the 30 here starts again from the first, so language 30 is
// "eng" once more and its entries repeat the ids of language 0.
const char* const languageCodes[] = {"eng", "spa", "fra", "por", "arb", "hin", "ind", "hau",
                                     "swh", "amh", "yor", "ibo", "zul", "tha", "lao", "bis",
                                     "tpi", "zhs", "vie", "tgl", "ben", "urd", "pes", "rus",
                                     "deu", "ita", "nld", "pol", "tur", "kor"};

// Bible text must stay first: `madeUpCatalogue` gives the translation name and the audio by the
// index 0, not by the code.
const char* const kindCodes[] = {"bible_text", "study_guide", "translator_notes", "dictionary"};

/// `name` made `length` long: the name, then words of Arabic and Latin letters, with the marks
/// that turn or embed what follows them.
QString hostileName(const QString& name, int length) {
    // The first piece opens an override that no piece closes, so it reaches past its own word; the
    // last two close what they open.
    static const QString words[] = {QStringLiteral(" \u202Eكتاب"), QStringLiteral(" \u200Fword"),
                                    QStringLiteral(" \u202Bنص\u202C"),
                                    QStringLiteral(" \u2067x\u2069")};
    QString made = name;
    // Lengths count UTF-16 units. "ENG" made 10 long grows from 3 to 9 to 15 units and is then cut
    // to 10; a name already longer is only cut.
    for (int word = 0; made.size() < length; ++word) {
        made += words[word % std::size(words)];
    }
    made.truncate(length);
    return made;
}

} // namespace

QByteArray madeUpCatalogue(const CatalogueShape& shape, const QString& baseUrl) {
    // Made an array at once, so that a shape with no languages, kinds or books still gives an
    // empty list and not a null.
    Json bundles = Json::array();
    for (int language = 0; language < shape.languages; ++language) {
        const QString code =
            QString::fromLatin1(languageCodes[language % std::size(languageCodes)]);
        for (int kind = 0; kind < shape.kinds; ++kind) {
            const QString type = QString::fromLatin1(kindCodes[kind % std::size(kindCodes)]);
            for (int book = 1; book <= shape.books; ++book) {
                QString translation =
                    kind == 0 ? QStringLiteral("Open Bible %1").arg(code) : QString();
                QString languageName = code.toUpper();
                if (shape.nameLength > 0) {
                    // Kinds other than the first have an empty name until here, so theirs is made
                    // of the added words alone.
                    translation = hostileName(translation, shape.nameLength);
                    languageName = hostileName(languageName, shape.nameLength);
                }
                // Kind, language and book together keep ids apart, such as "pub0-eng-41"; the
                // download's file name is built from the same id.
                const QString id = QStringLiteral("pub%1-%2-%3").arg(kind).arg(code).arg(book);
                // Sizes grow by 1,000 bytes a book, so the books of one language differ: at the
                // default shape, book 41 declares 2,441,000.
                Json entry = {
                    {"id", id.toStdString()},
                    {"contentType", type.toStdString()},
                    {"publisher", QStringLiteral("pub%1").arg(kind).toStdString()},
                    {"translationName", translation.toStdString()},
                    {"languageCode", code.toStdString()},
                    {"languageName", languageName.toStdString()},
                    {"bookNumber", book},
                    {"version", "1.0"},
                    {"sizeBytes", shape.bundleBytes + book * 1000},
                    {"url", (baseUrl + QStringLiteral("/bundles/") + id + QStringLiteral(".zip"))
                                .toStdString()},
                    {"projectTypes", {"tradition", "health", "literacy", "media", "ancient"}},
                };
                // Books 5, 10 and so on to 65: 13 of the 66 in each language.
                if (kind == 0 && book % 5 == 0) {
                    entry["audioFileCount"] = 20;
                    entry["audioSizeBytes"] = 48'000'000;
                }
                bundles.push_back(std::move(entry));
            }
        }
    }
    return QByteArray::fromStdString(Json{{"bundles", bundles}}.dump());
}

QByteArray servedFixtureCatalogue(const QString& baseUrl) {
    Json catalogue = parseJson(
        QByteArrayView(readFile(fixtureContentFolder() + QStringLiteral("/catalog.json"))));
    for (Json& entry : catalogue["bundles"]) {
        entry["projectTypes"] = {"tradition", "health", "literacy", "media", "ancient"};
    }
    // Replacing in the finished text reaches every address at once, whichever field holds it.
    return QByteArray::fromStdString(catalogue.dump()).replace(fixtureBaseUrl, baseUrl.toUtf8());
}

// The handler keeps `this`, so the object must stay where it was made; its members and declared
// destructor already rule out copies and moves.
ContentCatalogueServer::ContentCatalogueServer(quint16 port)
    : _server(std::make_unique<ScriptedHttpsServer>(
          [this](const ReceivedRequest& request) { return answer(request); }, port)) {
    _fixtureCatalogue = servedFixtureCatalogue(baseUrl());
    // The first copy stays untouched, so that `reset` can undo `setCatalogue` without reading and
    // rewriting the file again.
    _catalogue = _fixtureCatalogue;
}

void ContentCatalogueServer::reset() {
    _catalogue = _fixtureCatalogue;
    _catalogueWithheld = false;
    catalogueSilent = false;
    stalled.clear();
    spoiled.clear();
}

ContentCatalogueServer::~ContentCatalogueServer() = default;

QString ContentCatalogueServer::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(_server->port());
}

QString ContentCatalogueServer::baseUrl() const {
    return QStringLiteral("https://") + host();
}

ScriptedResponse ContentCatalogueServer::answer(const ReceivedRequest& request) const {
    const QString path = QString::fromUtf8(request.path);
    if (path == QStringLiteral("/catalog.json")) {
        // Looked at before the 404, so silence wins when a test has set both.
        if (catalogueSilent) {
            return {.silent = true};
        }
        return _catalogueWithheld ? ScriptedResponse{.status = 404}
                                  : ScriptedResponse{.body = _catalogue};
    }
    const QString name = path.section(u'/', -1);
    QFile file(fixtureContentFolder() + path);
    // A path ending in a slash names no file, and one with ".." could climb out of the fixture
    // folder; both are refused before any file is opened.
    if (name.isEmpty() || path.contains(QStringLiteral("..")) || !file.open(QIODevice::ReadOnly)) {
        return {.status = 404};
    }
    QByteArray body = file.readAll();
    if (spoiled.contains(name)) {
        // A XOR with a value other than 0 always changes the byte, and the length stays the same,
        // so the size alone does not show the change.
        body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x5a);
    }
    if (stalled.contains(name)) {
        return {.body = body, .cutAfter = body.size() / 2, .stallAtCut = true};
    }
    return {.body = body};
}

} // namespace orvel::test
