#pragma once

// What the fuzzers ask of every reader: it may refuse its input, but only in its own terms, and
// what it accepts must survive its own copy.

#include "utils/json.h"

#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <optional>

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
