#include "services/content/embedded_audio_migration.h"

#include "models/formats/export_names.h"
#include "services/content/content_cache_service.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/folder_tree.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/ordered_map.h"
#include "utils/remote_url.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QUrl>

#include <exception>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(logEmbeddedAudio, "orvel.content.embedded_audio")

/// A bundle's JSON is read whole, so it is bounded.
constexpr qint64 maxBundleJsonBytes = 256LL * 1024 * 1024;

class EmbeddedAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::optional<Json> readObject(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    Json json =
        parseJson(QByteArrayView(readFile(path, maxBundleJsonBytes)), mostOutsideJsonValues);
    if (!json.is_object()) {
        throw EmbeddedAudioError("A bundle file is not a JSON object");
    }
    return json;
}

const Json& listIn(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    if (!value.is_null() && !value.is_array()) {
        throw EmbeddedAudioError("A list of the bundle has another type");
    }
    return value;
}

std::optional<QString> textIn(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw EmbeddedAudioError("A text of the bundle has another type");
    }
    return value.get<QString>();
}

/// Address to shipped file, in the order of the bundle's lists.
using ShippedAudio = OrderedMap<QString, QString>;

void addShipped(ShippedAudio& shipped, const QString& text, const QString& folder) {
    const auto url = normalizedRemoteHttpUrl(text);
    if (!url) {
        return;
    }
    const QString name = embeddedAudioNameFromUrl(*url);
    if (!name.isEmpty()) {
        shipped.insert(*url, QDir(folder).filePath(name));
    }
}

ShippedAudio gatherShippedAudio(const QString& bundleFolder, const QString& audioRoot) {
    ShippedAudio shipped;
    const QDir audio(QDir(audioRoot).filePath(u"audio"_s));
    if (const auto book = readObject(QDir(bundleFolder).filePath(u"book.json"_s))) {
        const Json& pericopes = listIn(*book, "pericopes");
        for (const Json& pericope : pericopes.is_null() ? Json::array() : pericopes) {
            if (!pericope.is_object()) {
                throw EmbeddedAudioError("A passage of the bundle is not an object");
            }
            const Json& urls = listIn(pericope, "audio_mp3");
            for (const Json& url : urls.is_null() ? Json::array() : urls) {
                if (!url.is_string()) {
                    throw EmbeddedAudioError("An audio address of the bundle is not text");
                }
                addShipped(shipped, url.get<QString>(), audio.filePath(u"steps"_s));
            }
        }
        const Json& chapters = listIn(*book, "chapters");
        for (const Json& chapter : chapters.is_null() ? Json::array() : chapters) {
            if (!chapter.is_object()) {
                throw EmbeddedAudioError("A chapter of the bundle is not an object");
            }
            if (const auto url = textIn(chapter, "audio_url")) {
                addShipped(shipped, *url, audio.path());
            }
        }
    }
    if (const auto terms = readObject(QDir(bundleFolder).filePath(u"key_terms.json"_s))) {
        for (const auto& [key, term] : terms->items()) {
            if (term.is_object()) {
                if (const auto url = textIn(term, "audio_mp3")) {
                    addShipped(shipped, *url, audio.filePath(u"key_terms"_s));
                }
            }
        }
    }
    return shipped;
}

/// Whether `file` is a plain file that no link leads to from `audioRoot`. A link, the file or a
/// folder on the way, may lead to the user's own files, which the move would copy into the cache
/// and then delete.
bool isShippedFile(const QString& file, const QString& audioRoot) {
    return QFileInfo(file).isFile() && !linkOnTheWay(audioRoot, file);
}

/// Deletes the shipped files of `secured` (file to address) that the cache holds. A move of the
/// root meanwhile may have taken the entries: such a file stays shipped.
QCoro::Task<> deleteCachedShippedFiles(ContentCacheService& cache,
                                       QHash<QString, QString> secured) {
    QStringList deletable;
    for (auto it = secured.cbegin(); it != secured.cend(); ++it) {
        if (cache.isCached(it.value())) {
            deletable.append(it.key());
        }
    }
    co_await guarded(&cache, offThread([deletable] {
        for (const QString& file : deletable) {
            QFile::remove(file);
        }
    }));
}

QCoro::Task<> migrate(ContentCacheService& cache, QString bundleFolder,
                      std::optional<QString> embeddedAudioRoot) {
    const bool strict = embeddedAudioRoot.has_value();
    const QString audioRoot = embeddedAudioRoot.value_or(bundleFolder);
    // Every wait is tied to the cache, which may be gone with its install by the time one ends.
    const ShippedAudio shipped = co_await guarded(&cache, offThread([bundleFolder, audioRoot] {
        return gatherShippedAudio(bundleFolder, audioRoot);
    }));
    if (shipped.isEmpty()) {
        co_return;
    }
    co_await guarded(&cache, cache.initialize());
    // Shipped files that the cache holds, deleted only once the stored manifest names them: a
    // kill before that would otherwise leave the audio nowhere that the next start can find.
    QHash<QString, QString> secured;
    QString firstSecured;
    std::exception_ptr failure;
    for (const auto& [url, file] : shipped) {
        if (secured.contains(file) || !co_await guarded(&cache, offThread([file, audioRoot] {
                return isShippedFile(file, audioRoot);
            }))) {
            continue;
        }
        if (cache.isCached(url) || co_await guarded(&cache, cache.importLocalFile(url, file))) {
            if (secured.isEmpty()) {
                firstSecured = url;
            }
            secured.insert(file, url);
            continue;
        }
        if (strict && QFileInfo(file).isFile() && !cache.isCached(url)) {
            failure = std::make_exception_ptr(EmbeddedAudioError(
                "embedded audio not cached before bundle commit: " + url.toStdString()));
            break;
        }
    }
    if (!secured.isEmpty()) {
        if (co_await guarded(&cache, cache.flushManifest())) {
            co_await deleteCachedShippedFiles(cache, secured);
        } else if (strict && !failure) {
            // The shipped files stay where the next start finds them, but the folder that holds
            // them is about to be replaced.
            failure = std::make_exception_ptr(EmbeddedAudioError(
                "embedded audio not cached before bundle commit: " + firstSecured.toStdString()));
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace

QString embeddedAudioNameFromUrl(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) {
        return {};
    }
    const QString path = parsed.path(QUrl::FullyDecoded);
    const QString segment = path.sliced(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    const QString base = dot < 0 ? segment : segment.first(dot);
    // The name is opened, replaced and deleted, so a decoded segment must stay one plain name.
    if (base.isEmpty() || base == u"." || base == u".." || sanitizeFilenameSegment(base) != base) {
        return {};
    }
    return base + u".m4a"_s;
}

QCoro::Task<> migrateEmbeddedAudio(ContentCacheService& cache, QString bundleFolder,
                                   std::optional<QString> embeddedAudioRoot) {
    if (embeddedAudioRoot) {
        co_await migrate(cache, std::move(bundleFolder), std::move(embeddedAudioRoot));
        co_return;
    }
    try {
        co_await migrate(cache, std::move(bundleFolder), std::nullopt);
    } catch (const std::exception& error) {
        qCInfo(logEmbeddedAudio) << "Shipped audio stays in the bundle:" << error.what();
    }
}

} // namespace orvel
