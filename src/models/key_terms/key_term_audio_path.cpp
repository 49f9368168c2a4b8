/*
 * Turns the audio paths of key terms into relative stored ones and back. Both directions first
 * look for an anchor, the tail of a path from a known folder on, which is the same whatever
 * precedes that folder; only paths without one go through the general rules for relative and
 * absolute paths. withMappedPaths applies either conversion to a whole glossary. The migration
 * checks run the storing conversion and compare its result with the input, so a path that cannot
 * be placed must come back unchanged to the character.
 */
#include "models/key_terms/key_term_audio_path.h"

#include "utils/checked_json_scanner.h"
#include "utils/json.h"
#include "utils/stored_path.h"
#include "utils/text.h"

namespace orvel {
namespace {

// Backslashes count as separators, so a path written on Windows splits alike on every platform. A
// leading slash gives an empty first component: "/a/b" becomes "", "a" and "b".
QStringList componentsOf(const QString& path) {
    return trim(path).replace(u'\\', u'/').split(u'/');
}

// Empty components are refused along with the dot ones, so a leading, doubled or trailing slash
// fails too, as in "a//b".
bool escapes(const QStringList& components) {
    return std::ranges::any_of(components, [](const QString& component) {
        return component.isEmpty() || component == u"." || component == u"..";
    });
}

std::optional<QString> anchorFrom(const QStringList& components, qsizetype first) {
    const QStringList anchor = components.mid(first);
    return escapes(anchor) ? std::nullopt : std::make_optional(anchor.join(u'/'));
}

// Searches from the end, so "/old/recordings/import_7/a.wav" gives "recordings/import_7/a.wav".
// Starting at size - 2 keeps place + 1 in range, and a path of one component skips the loop.
std::optional<QString> receivedImportAnchor(const QString& path) {
    const QStringList components = componentsOf(path);
    for (qsizetype place = components.size() - 2; place >= 0; --place) {
        if (components[place] == u"recordings" && components[place + 1].startsWith(u"import_")) {
            return anchorFrom(components, place);
        }
    }
    return std::nullopt;
}

std::optional<QString> anchorOf(const QString& path) {
    const auto anchor = keyTermAudioStoredSuffix(path);
    return anchor ? anchor : receivedImportAnchor(path);
}

KeyTermMap withMappedPaths(const KeyTermMap& terms, QString (*map)(const QString&, const QString&),
                           const QString& supportDir) {
    KeyTermMap mapped = terms;
    for (const auto& [id, term] : terms) {
        // Indexing mapped notes the id as touched, so terms without paths are passed over to keep
        // later comparisons with the source map short.
        if (term.namedAudioPaths().isEmpty()) {
            continue;
        }
        ProjectKeyTerm& copy = mapped[id];
        copy.translation.audioPath = map(term.translation.audioPath, supportDir);
        copy.remark.audioPath = map(term.remark.audioPath, supportDir);
        for (RetainedTermAudio& audio : copy.retainedAudio) {
            audio.path = map(audio.path, supportDir);
        }
    }
    return mapped;
}

template <typename Test>
bool anyPath(const KeyTermMap& terms, Test test) {
    return std::ranges::any_of(terms, [&test](const auto& entry) {
        return std::ranges::any_of(entry.second.namedAudioPaths(), test);
    });
}

/// The text that a JSON string stands for; none for any other value, which a term reads as no path.
std::optional<QString> storedText(std::string_view value) {
    if (value.empty() || value.front() != '"') {
        return std::nullopt;
    }
    // In JSON text an opening quote implies a closing one, so size - 2 cuts off both. Without a
    // backslash there is no escape to undo, and the bytes between them need no parser.
    const std::string_view inner = value.substr(1, value.size() - 2);
    if (inner.find('\\') == std::string_view::npos) {
        return QString::fromUtf8(QByteArrayView(inner));
    }
    return QString::fromStdString(parseJson(QByteArrayView(value)).get_ref<const std::string&>());
}

} // namespace

QString projectKeyTermAudioDirectory(const QString& supportDir) {
    return resolveStoredPath(keyTermAudioFolderName.toString(), supportDir);
}

std::optional<QString> keyTermAudioStoredSuffix(const QString& path) {
    const QStringList components = componentsOf(path);
    // The last match is taken because the support folder may itself lie under a folder of that
    // name. A match at the very end names no recording, hence none.
    const qsizetype folder = components.lastIndexOf(keyTermAudioFolderName);
    if (folder < 0 || folder == components.size() - 1) {
        return std::nullopt;
    }
    return anchorFrom(components, folder);
}

QString storeKeyTermAudioPath(const QString& path, const QString& supportDir) {
    if (const auto anchor = anchorOf(path)) {
        return *anchor;
    }
    const QString trimmed = trim(path);
    const QString relative = toStoredPath(trimmed, supportDir);
    // Returns the original and not the trimmed copy, so that spaces around a path that cannot be
    // placed do not read as a needed migration.
    return relative == trimmed || escapes(componentsOf(relative)) ? path : relative;
}

QString resolveKeyTermAudioPath(const QString& path, const QString& supportDir) {
    if (supportDir.isEmpty()) {
        return path;
    }
    // The anchor goes before the absolute test, so a path from another computer moves under this
    // supportDir: "/old/project_key_terms/a.wav" is resolved as "project_key_terms/a.wav".
    if (const auto anchor = anchorOf(path)) {
        return resolveStoredPath(*anchor, supportDir);
    }
    const QString trimmed = trim(path);
    return isAbsolutePath(trimmed) || escapes(componentsOf(trimmed))
               ? path
               : resolveStoredPath(trimmed, supportDir);
}

KeyTermMap withStoredKeyTermAudio(const KeyTermMap& terms, const QString& supportDir) {
    return withMappedPaths(terms, storeKeyTermAudioPath, supportDir);
}

// KeyTermMap::map calls this while decoding its stored form. The terms passed then are already
// decoded, so iterating them does not lead back into that decoding.
KeyTermMap withResolvedKeyTermAudio(const KeyTermMap& terms, const QString& supportDir) {
    return withMappedPaths(terms, resolveKeyTermAudioPath, supportDir);
}

bool keyTermAudioNeedsMigration(const KeyTermMap& terms, const QString& supportDir) {
    return anyPath(terms, [&supportDir](const QString& path) {
        return storeKeyTermAudioPath(path, supportDir) != path;
    });
}

bool storedKeyTermAudioNeedsMigration(std::string_view terms, const QString& supportDir) {
    const auto needsMigration = [&supportDir](std::string_view value) {
        const std::optional<QString> path = storedText(value);
        return path && storeKeyTermAudioPath(*path, supportDir) != *path;
    };
    // Every value that decoding might take a path from is tried, those that a repeated key hides
    // included, so that the answer is never "no" where the decoded terms would say "yes".
    const auto noteNeeds = [&needsMigration](std::string_view key, std::string_view value) {
        return key == "audioPath" && needsMigration(value);
    };
    const auto retainedNeeds = [&needsMigration](std::string_view entry) {
        return anyJsonMember(entry,
                             [&needsMigration](std::string_view key, std::string_view value) {
                                 return key == "path" && needsMigration(value);
                             });
    };
    // The outer members are the terms by id, the inner ones a term's own fields. A path kept under
    // any other field name would be missed, so a new place for recordings has to be added here as
    // well as in withMappedPaths.
    return anyJsonMember(terms, [&](std::string_view, std::string_view term) {
        return anyJsonMember(term, [&](std::string_view key, std::string_view value) {
            if (key == "translation" || key == "remark") {
                return anyJsonMember(value, noteNeeds);
            }
            return key == "xUnknownAudio" && anyJsonElement(value, retainedNeeds);
        });
    });
}

bool keyTermAudioNeedsSupportRoot(const KeyTermMap& terms) {
    // An anchored path counts even when it is absolute, since resolveKeyTermAudioPath would move
    // it under the support folder.
    return anyPath(terms, [](const QString& path) {
        return anchorOf(path).has_value() || !isAbsolutePath(trim(path));
    });
}

} // namespace orvel
