#include "soak/hostile_start.h"

#include "providers/takes/take_store.h"
#include "soak/running_app.h"
#include "soak/steward_window.h"
#include "soak/watchdog.h"
#include "support/waiting.h"
#include "utils/literals.h"

#include <QFile>

#include <iostream>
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

/// What one start on the hostile record is held against.
struct Pristine {
    QString key;
    PreferenceRow row;
    QList<KeptTake> takes;
};

constexpr auto takesKey = "translation_recordings";

/// Starts the window on the profile as it is, and holds it against `pristine`. The take whose
/// row is hostile may be gone.
bool startsAndKeeps(const QString& folder, const Pristine& pristine, const QString& form) {
    const RunningApp app(folder, {}, 0h);
    const auto phase = [&app] { return app.window.phase(); };
    const auto fault = [&](const std::string& what) {
        std::cout << "FAULT " << what << " with " << qUtf8Printable(pristine.key) << " "
                  << qUtf8Printable(pristine.row.id) << ": " << qUtf8Printable(form) << std::endl;
        return false;
    };
    if (!waitUntil([&] { return phase() != StartupPhase::checking; }, 2min)) {
        return fault("the start never ended");
    }
    if (phase() != StartupPhase::tabs) {
        return fault("the start did not open the tabs");
    }
    const AppScope& scope = app.window.context();
    for (const KeptTake& take : pristine.takes) {
        if (pristine.key == QLatin1StringView(takesKey) && take.id == pristine.row.id) {
            continue;
        }
        if (!scope.state.takes().recordingById(take.id)) {
            return fault("the take " + take.id.toStdString() + " was lost");
        }
        if (!QFile::exists(take.filePath)) {
            return fault("the file of the take " + take.id.toStdString() + " was deleted");
        }
    }
    if (!scope.preferences.findRow(pristine.key, pristine.row.group, pristine.row.id)) {
        return fault("the hostile record was swept");
    }
    return true;
}

/// Puts `form` in place of the record, or the record back when there is none.
void store(const QString& folder, const Pristine& pristine, const QByteArray* form) {
    PreferenceStore preferences(foldersOf(folder).preferencesPath());
    preferences.openBlocking();
    PreferenceRow row = pristine.row;
    if (form != nullptr) {
        row.json = *form;
    }
    preferences.putRow(pristine.key, row);
    if (!await(preferences.flush())) {
        throw std::runtime_error("The profile could not be written");
    }
}

/// The takes that the profile keeps, and the first record of each list.
QList<Pristine> readPristine(const QString& folder) {
    const RunningApp app(folder, {}, 0h);
    require(waitUntil([&] { return app.window.phase() == StartupPhase::tabs; }, 2min),
            "The profile does not start as it is");
    const AppScope& scope = app.window.context();
    QList<KeptTake> takes;
    for (const PreferenceRow& row : scope.preferences.rows(QLatin1StringView(takesKey))) {
        if (const auto take = scope.state.takes().recordingById(row.id)) {
            takes.append({take->id, take->filePath});
        }
    }
    QList<Pristine> lists;
    for (const QString& key : scope.preferences.keys()) {
        try {
            if (const auto rows = scope.preferences.rows(key); !rows.empty()) {
                lists.append({key, rows.front(), takes});
            }
        } catch (const PreferenceTypeException&) {
            // A plain value, not a list.
        }
    }
    return lists;
}

} // namespace

void runHostileStarts(const QString& folder, int cutStride) {
    const Watchdog watchdog;
    int starts = 0;
    int faults = 0;
    for (const Pristine& pristine : readPristine(folder)) {
        std::cout << "LIST " << qUtf8Printable(pristine.key) << ": " << pristine.row.json.size()
                  << " bytes, " << pristine.takes.size() << " takes" << std::endl;
        for (const HostileForm& form : hostileForms(pristine.row.json, cutStride)) {
            store(folder, pristine, &form.bytes);
            ++starts;
            faults += startsAndKeeps(folder, pristine, form.name) ? 0 : 1;
            // What the window left to delete later would slow every start after it.
            drainEvents();
            store(folder, pristine, nullptr);
        }
    }
    std::cout << "HOSTILE STARTS " << starts << ", " << faults << " faults" << std::endl;
}

} // namespace orvel::test
