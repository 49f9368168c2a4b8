#pragma once

// What the fuzzers ask of every reader: it may refuse its input, but only in its own terms, and
// what it accepts must survive its own copy.

#include "utils/files.h"
#include "utils/hash.h"
#include "utils/json.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

namespace orvel::fuzzing {

/// Reads `json` as a `Record`, which may refuse it only with a `JsonError`. What it accepts,
/// written and read again, must be the same record.
template <typename Record>
void checkRoundTrip(const Json& json) {
    std::optional<Record> record;
    try {
        record = Record::fromJson(json);
    } catch (const JsonError&) {
        return;
    }
    if (!(Record::fromJson(record->toJson()) == *record)) {
        std::abort();
    }
}

/// Reads `json` as a `Record`, which may refuse it only with a `JsonError`.
template <typename Record>
void checkReads(const Json& json) {
    try {
        (void)Record::fromJson(json);
    } catch (const JsonError&) {
    }
}

/// Gives `check` the input, when it is JSON, and each item of its array or object.
template <typename Check>
int checkJsonValues(const std::uint8_t* data, std::size_t size, Check check) {
    const auto json =
        tryParseJson(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!json) {
        return 0;
    }
    check(*json);
    if (json->is_array()) {
        for (const Json& item : *json) {
            check(item);
        }
    } else if (json->is_object()) {
        for (const auto& [key, item] : json->items()) {
            check(item);
        }
    }
    return 0;
}

/// Starts, once in the run, what a fuzzer of whole files needs around its reader: the application
/// object; the cryptography library, on this thread, because it keeps the state of the thread that
/// first used it until the process ends and on a worker that state would count as a leak; and a
/// worker pool that finishes its work before the process ends.
inline void startFileRun(const char* name) {
    static std::string program = name;
    static int argc = 1;
    static char* argv[] = {program.data(), nullptr};
    static QCoreApplication application(argc, argv);
    static const bool started = [] {
        std::ignore = sha256Hex(QByteArrayView("start"));
        return std::atexit([] { QThreadPool::globalInstance()->waitForDone(); }) == 0;
    }();
    if (!started) {
        std::abort();
    }
}

/// Writes the input to `path`, where the reader under test opens it.
inline void writeInput(const QString& path, const std::uint8_t* data, std::size_t size) {
    writeFileDurably(path, QByteArrayView(data, static_cast<qsizetype>(size)));
}

/// Every path below `folder`, hidden ones too, in order: what a run must leave as it found it.
inline QStringList everythingBelow(const QString& folder) {
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths.append(it.next());
    }
    paths.sort();
    return paths;
}

} // namespace orvel::fuzzing
