#include "soak/hostile_start.h"

#include "providers/comments/comment_store.h"
#include "providers/projects/collection_store.h"
#include "providers/takes/take_store.h"
#include "services/content/migration/saved_preferences.h"
#include "soak/running_app.h"
#include "soak/steward_window.h"
#include "soak/watchdog.h"
#include "support/records/builders.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QFile>

#include <algorithm>

#include <functional>
#include <iostream>
#include <limits>
#include <optional>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// The reader takes plain text sixteen bytes at a time, so escapes are set at every offset of
/// two blocks.
constexpr int blockSpan = 32;
constexpr int nestingDepth = 200'000;
constexpr qsizetype hugeString = 100 * 1024 * 1024;

/// Where the text of the record's first name, label or title begins, else of its first string.
qsizetype textStart(const QByteArray& real) {
    for (const char* key : {"\"label\":\"", "\"name\":\"", "\"title\":\""}) {
        if (const qsizetype at = real.indexOf(key); at >= 0) {
            return at + qsizetype(qstrlen(key));
        }
    }
    const qsizetype at = real.indexOf(":\"");
    return at < 0 ? -1 : at + 2;
}

/// The span of the record's first number that stands as a value.
std::optional<std::pair<qsizetype, qsizetype>> firstNumber(const QByteArray& real) {
    for (qsizetype at = real.indexOf(':'); at >= 0; at = real.indexOf(':', at + 1)) {
        const qsizetype begin = at + 1;
        qsizetype end = begin;
        while (end < real.size() && (std::isdigit(uchar(real[end])) || real[end] == '-' ||
                                     real[end] == '.' || real[end] == 'e' || real[end] == '+')) {
            ++end;
        }
        if (end > begin) {
            return std::pair{begin, end};
        }
    }
    return std::nullopt;
}

QByteArray inserted(QByteArray real, qsizetype at, const QByteArray& what) {
    return real.insert(at, what);
}

} // namespace

QList<HostileForm> hostileForms(const QByteArray& real, int cutStride) {
    QList<HostileForm> forms;
    for (qsizetype length = 0; length < real.size(); length += cutStride) {
        forms.append({u"cut after %1 bytes"_s.arg(length), real.first(length)});
    }
    forms.append({u"nested deep in arrays"_s,
                  QByteArray(nestingDepth, '[') + QByteArray(nestingDepth, ']')});
    QByteArray objects;
    for (int depth = 0; depth < nestingDepth; ++depth) {
        objects += "{\"a\":";
    }
    forms.append({u"nested deep in objects"_s, objects + "1" + QByteArray(nestingDepth, '}')});
    forms.append({u"a NUL before it"_s, '\0' + real});
    forms.append({u"a NUL after it"_s, real + '\0'});
    forms.append({u"a second document after it"_s, real + real});
    if (const qsizetype text = textStart(real); text >= 0) {
        forms.append(
            {u"a string running to the end"_s, real.first(text) + QByteArray(64 * 1024, 'a')});
        forms.append({u"a string of 100 MB"_s, inserted(real, text, QByteArray(hugeString, 'a'))});
        const QByteArray escapes[] = {R"(\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00)",
                                      R"(\u00)",
                                      R"(\ud83d)",
                                      R"(\ude00\ud83d)",
                                      R"(\x)",
                                      "\\"};
        for (int offset = 0; offset < blockSpan; ++offset) {
            for (const QByteArray& escape : escapes) {
                forms.append({u"the escape %1 at %2"_s.arg(QString::fromUtf8(escape)).arg(offset),
                              inserted(real, text, QByteArray(offset, 'x') + escape)});
            }
        }
        const QByteArray notUtf8[] = {"\xC3\x28", "\xED\xA0\x80", "\xF4\x90\x80\x80",  "\xC0\xAF",
                                      "\xFF",     "\xE2\x82",     QByteArray(1, '\0'), "\x01\x1F"};
        for (const QByteArray& bytes : notUtf8) {
            forms.append({u"the bytes %1 in a string"_s.arg(QString::fromLatin1(bytes.toHex())),
                          inserted(real, text, bytes)});
        }
    }
    if (const auto number = firstNumber(real)) {
        const QByteArray numbers[] = {"1e999999",
                                      "-1e999999",
                                      "123456789012345678901234567890",
                                      "9223372036854775808",
                                      "-9223372036854775809",
                                      "1" + QByteArray(400, '0'),
                                      "0." + QByteArray(400, '0') + "1",
                                      "1.5",
                                      "-0",
                                      "01",
                                      "1e",
                                      "-"};
        for (const QByteArray& value : numbers) {
            QByteArray form = real;
            form.replace(number->first, number->second - number->first, value);
            forms.append({u"the number %1"_s.arg(QString::fromLatin1(value.left(40))), form});
        }
    }
    return forms;
}

namespace {

/// A take that the profile keeps, with its file.
struct KeptTake {
    QString id;
    QString filePath;
};

/// A comment that the profile keeps, by its take.
struct KeptComment {
    QString takeId;
    QString id;
};

/// The record or value that one start finds hostile, and the takes and comments that it must
/// keep.
struct Target {
    QString key;
    /// None for a plain value.
    std::optional<PreferenceRow> row;
    const QList<KeptTake>* takes;
    const QList<KeptComment>* comments;
};

constexpr auto takesKey = "translation_recordings";
constexpr auto commentsKey = "refine_sessions";

/// Starts the window on the profile as it is, and holds it against `target`. The take whose
/// row is hostile may be gone; a hostile row must stay stored.
bool startsAndKeeps(const QString& folder, const Target& target, const QString& form) {
    const RunningApp app(folder, {}, 0h);
    const auto phase = [&app] { return app.window.phase(); };
    const auto fault = [&](const std::string& what) {
        std::cout << "FAULT " << what << " with " << qUtf8Printable(target.key) << " "
                  << qUtf8Printable(target.row ? target.row->id : QString()) << ": "
                  << qUtf8Printable(form) << std::endl;
        return false;
    };
    if (!waitUntil([&] { return phase() != StartupPhase::checking; }, 2min)) {
        return fault("the start never ended");
    }
    if (phase() != StartupPhase::tabs) {
        return fault("the start did not open the tabs");
    }
    const AppScope& scope = app.window.context();
    // The comments are read only once they are wanted.
    scope.state.startCommentLoad();
    if (!waitUntil([&] { return scope.state.isInitialLoadDone(); }, 2min)) {
        return fault("the comments were never read");
    }
    const bool takeIsHostile = target.key == QLatin1StringView(takesKey);
    for (const KeptTake& take : *target.takes) {
        if (takeIsHostile && take.id == target.row->id) {
            continue;
        }
        if (!scope.state.takes().recordingById(take.id)) {
            return fault("the take " + take.id.toStdString() + " was lost");
        }
        if (!QFile::exists(take.filePath)) {
            return fault("the file of the take " + take.id.toStdString() + " was deleted");
        }
    }
    // A damaged row harms no other: every comment but the hostile one is read, also those read
    // after the first picture. A take whose row is hostile may take its comments with it.
    const QString hostileComment =
        target.key == QLatin1StringView(commentsKey)
            ? QString::fromStdString(parseJson(target.row->json).value("id", std::string()))
            : QString();
    for (const KeptComment& comment : *target.comments) {
        if ((!hostileComment.isEmpty() && comment.id == hostileComment) ||
            (takeIsHostile && comment.takeId == target.row->id)) {
            continue;
        }
        if (std::ranges::count(scope.state.comments().refineCommentsFor(comment.takeId), comment.id,
                               &RefineComment::id) != 1) {
            return fault("the comment " + comment.id.toStdString() + " was lost");
        }
    }
    if (target.row && !scope.preferences.findRow(target.key, target.row->group, target.row->id)) {
        return fault("the hostile record was swept");
    }
    return true;
}

/// A plain value's hostile forms: its JSON text made hostile, and values of every type.
QList<std::pair<QString, std::function<void(PreferenceStore&)>>>
hostileValues(const QString& key, const std::optional<QString>& text, int cutStride) {
    QList<std::pair<QString, std::function<void(PreferenceStore&)>>> forms;
    if (text && (text->startsWith(u'{') || text->startsWith(u'['))) {
        for (const HostileForm& form : hostileForms(text->toUtf8(), cutStride)) {
            forms.append({form.name, [key, bytes = form.bytes](PreferenceStore& preferences) {
                              preferences.setString(key, QString::fromUtf8(bytes));
                          }});
        }
    }
    forms.append({u"a text"_s, [key](PreferenceStore& p) { p.setString(key, u"hostile"_s); }});
    forms.append({u"a list"_s, [key](PreferenceStore& p) { p.setStringList(key, {u"x"_s}); }});
    forms.append({u"the least integer"_s, [key](PreferenceStore& p) {
                      p.setInt(key, std::numeric_limits<qint64>::min());
                  }});
    forms.append({u"a flag"_s, [key](PreferenceStore& p) { p.setBool(key, true); }});
    forms.append({u"a huge number"_s, [key](PreferenceStore& p) { p.setDouble(key, -1e308); }});
    return forms;
}

/// Opens the profile's store for `write`, and makes that durable.
void change(const QString& folder, const std::function<void(PreferenceStore&)>& write) {
    PreferenceStore preferences(foldersOf(folder).preferencesPath());
    preferences.openBlocking();
    write(preferences);
    if (!await(preferences.flush())) {
        throw std::runtime_error("The profile could not be written");
    }
}

/// What the profile holds as it is: its takes, the first record of each list and every value.
struct Pristine {
    QList<KeptTake> takes;
    QList<KeptComment> comments;
    std::vector<std::pair<QString, PreferenceRow>> rows;
    /// Plain values, with their text if they are texts.
    std::vector<std::pair<QString, std::optional<QString>>> values;
    /// The plain values, to put back after each start.
    std::optional<SavedPreferences> saved;
};

/// Gives the profile what a soak's rounds may not have made: a collection, and a take with verse
/// texts and a comment, beside a copy of the audio of its first take.
void furnish(OrvelAppState& state, const PreferenceStore& preferences) {
    const auto rows = preferences.rows(QLatin1StringView(takesKey));
    require(!rows.empty(), "The profile keeps no take");
    const auto first = state.takes().recordingById(rows.front().id);
    require(first.has_value(), "The profile's first take is unreadable");
    if (!preferences.containsKey(u"collections"_s)) {
        state.collections().createCollection({.id = u"hostile-collection"_s,
                                              .name = u"Kept «together»"_s,
                                              .projectIds = {first->projectId}});
    }
    if (!state.takes().recordingById(u"hostile-take"_s)) {
        TranslationRecording take =
            makeTake(u"hostile-take"_s, first->pericopeId, first->projectId);
        take.filePath = first->filePath + u".hostile.m4a"_s;
        require(QFile::copy(first->filePath, take.filePath), "The audio could not be copied");
        take.label = u"Verse \"one\" é€😀"_s;
        take.verseMarkers = {
            {.verseStart = 1, .positionMs = 0, .backTranslation = u"In the beginning"_s},
            {.verseStart = 2, .verseEnd = 3, .positionMs = 900, .transcription = u"\\ and\t€"_s}};
        state.takes().addRecording(take);
        state.comments().addRefineComment(makeComment(u"hostile-comment"_s, take.id));
    }
    require(await(state.flush()), "The profile could not be furnished");
}

/// The longest, so that it has the most kinds of field.
PreferenceRow longestOf(const std::vector<PreferenceRow>& rows) {
    return *std::ranges::max_element(rows, {},
                                     [](const PreferenceRow& row) { return row.json.size(); });
}

Pristine readPristine(const QString& folder) {
    const RunningApp app(folder, {}, 0h);
    require(waitUntil([&] { return app.window.phase() == StartupPhase::tabs; }, 2min),
            "The profile does not start as it is");
    const AppScope& scope = app.window.context();
    furnish(scope.state, scope.preferences);
    Pristine pristine;
    for (const PreferenceRow& row : scope.preferences.rows(QLatin1StringView(takesKey))) {
        if (const auto take = scope.state.takes().recordingById(row.id)) {
            pristine.takes.append({take->id, take->filePath});
        }
    }
    scope.state.startCommentLoad();
    require(waitUntil([&] { return scope.state.isInitialLoadDone(); }, 2min), "the comments");
    for (const PreferenceRow& row : scope.preferences.rows(QLatin1StringView(commentsKey))) {
        // A comment's row has an id of its own; the comment's id is in its record.
        for (const RefineComment& comment : scope.state.comments().refineCommentsFor(row.group)) {
            if (std::ranges::find(pristine.comments, comment.id, &KeptComment::id) ==
                pristine.comments.end()) {
                pristine.comments.append({row.group, comment.id});
            }
        }
    }
    for (const QString& key : scope.preferences.keys()) {
        try {
            if (const auto rows = scope.preferences.rows(key); !rows.empty()) {
                pristine.rows.emplace_back(key, longestOf(rows));
            }
        } catch (const PreferenceTypeException&) {
            std::optional<QString> text;
            try {
                text = scope.preferences.getString(key);
            } catch (const PreferenceTypeException&) {
                // A value of another type.
            }
            pristine.values.emplace_back(key, text);
        }
    }
    QStringList valueKeys;
    for (const auto& value : pristine.values) {
        valueKeys.append(value.first);
    }
    pristine.saved.emplace(scope.preferences, valueKeys);
    return pristine;
}

} // namespace

void runHostileStarts(const QString& folder, int cutStride, const QString& onlyKey) {
    const Watchdog watchdog;
    int starts = 0;
    int faults = 0;
    const auto start = [&](const Target& target, const QString& form) {
        ++starts;
        faults += startsAndKeeps(folder, target, form) ? 0 : 1;
        // What the window left to delete later would slow every start after it.
        drainEvents();
    };
    const Pristine pristine = readPristine(folder);
    const auto putBack = [&](PreferenceStore& preferences) {
        pristine.saved->restore(preferences);
    };
    std::cout << "KEPT " << pristine.takes.size() << " takes and " << pristine.comments.size()
              << " comments" << std::endl;
    for (const auto& [key, row] : pristine.rows) {
        if (!onlyKey.isEmpty() && key != onlyKey) {
            continue;
        }
        std::cout << "LIST " << qUtf8Printable(key) << ": " << row.json.size() << " bytes, "
                  << pristine.takes.size() << " takes" << std::endl;
        for (const HostileForm& form : hostileForms(row.json, cutStride)) {
            PreferenceRow hostile = row;
            hostile.json = form.bytes;
            change(folder, [&](PreferenceStore& preferences) { preferences.putRow(key, hostile); });
            start({key, row, &pristine.takes, &pristine.comments}, form.name);
            change(folder, [&](PreferenceStore& preferences) { preferences.putRow(key, row); });
        }
    }
    for (const auto& [key, text] : pristine.values) {
        if (!onlyKey.isEmpty() && key != onlyKey) {
            continue;
        }
        std::cout << "VALUE " << qUtf8Printable(key) << std::endl;
        for (const auto& [name, write] : hostileValues(key, text, cutStride)) {
            change(folder, write);
            start({key, std::nullopt, &pristine.takes, &pristine.comments}, name);
            change(folder, putBack);
        }
    }
    // Files that the start may read beside the store; they are cut more coarsely.
    constexpr int cutsOfAFile = 64;
    const QString files = foldersOf(folder).orvelApplicationSupportDirectory() + u'/';
    for (const QString& path :
         {files + u"catalog_cache.enc"_s, files + u"content_cache/manifest.json"_s}) {
        if (!QFile::exists(path) || !onlyKey.isEmpty()) {
            continue;
        }
        const QByteArray real = readFile(path);
        std::cout << "FILE " << qUtf8Printable(path) << ": " << real.size() << " bytes"
                  << std::endl;
        const int stride = std::max<int>(cutStride, int(real.size() / cutsOfAFile));
        for (const HostileForm& form : hostileForms(real, stride)) {
            writeFileDurably(path, form.bytes);
            start({path, std::nullopt, &pristine.takes, &pristine.comments}, form.name);
            writeFileDurably(path, real);
        }
    }
    std::cout << "HOSTILE STARTS " << starts << ", " << faults << " faults" << std::endl;
}

} // namespace orvel::test
