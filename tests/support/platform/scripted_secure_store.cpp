/*
 * Answers secure-store calls from a map in memory. Each operation first awaits one shared gate,
 * which records the call's name, runs the test's hook, waits while the store hangs and then throws
 * if the call is set to fail. Only after that does the operation touch the entries, so a failed
 * call changes nothing. A change then rewrites the whole file, if one was named.
 */
#include "support/platform/scripted_secure_store.h"

#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QFileInfo>

namespace orvel::test {

void ScriptedSecureStore::keepIn(const QString& path) {
    _keptIn = path;
    if (!QFileInfo::exists(path)) {
        return;
    }
    // The file's contents replace whatever entries were set before. Without a file, those entries
    // stay and reach the disk with the next change.
    entries.clear();
    const Json kept = parseJson(readFile(path));
    for (const auto& [key, value] : kept.items()) {
        entries.insert(QString::fromStdString(key),
                       QString::fromStdString(value.get<std::string>()));
    }
}

void ScriptedSecureStore::release() {
    hanging = false;
    // The promise is swapped for a fresh one before it is resolved, so a caller that resumes and
    // hangs the store again waits on the new one.
    std::exchange(_held, Promise<>()).resolve();
}

void ScriptedSecureStore::keep() const {
    if (_keptIn.isEmpty()) {
        return;
    }
    Json kept = Json::object();
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
        kept[entry.key().toStdString()] = entry.value().toStdString();
    }
    writeFileDurably(_keptIn, toJsonText(kept).toUtf8());
}

QCoro::Task<std::optional<QString>> ScriptedSecureStore::read(QString key) {
    co_await enter(u"read "_s + key);
    co_return entries.contains(key) ? std::optional(entries.value(key)) : std::nullopt;
}

QCoro::Task<SecureStore::Entries> ScriptedSecureStore::readAll() {
    co_await enter(u"readAll"_s);
    co_return Entries(entries);
}

QCoro::Task<> ScriptedSecureStore::write(QString key, QString value) {
    co_await enter(u"write "_s + key);
    entries.insert(key, value);
    keep();
}

QCoro::Task<> ScriptedSecureStore::remove(QString key) {
    co_await enter(u"remove "_s + key);
    // A sticky key stays, yet the call still ends without an error.
    if (!stickyKeys.contains(key)) {
        entries.remove(key);
    }
    keep();
}

QCoro::Task<> ScriptedSecureStore::removeAll() {
    co_await enter(u"removeAll"_s);
    entries.removeIf([this](Entries::iterator entry) { return !stickyKeys.contains(entry.key()); });
    keep();
}

QCoro::Task<> ScriptedSecureStore::enter(QString call) {
    calls.append(call);
    if (onCall) {
        onCall();
    }
    if (hanging) {
        co_await _held.task();
    }
    // Names match by their beginning: "read" fails `readAll` too, while "read " fails only reads
    // of single keys. This is checked after the wait, so failures set up during a hang take effect
    // on release.
    const auto matches = [&call](const QString& start) { return call.startsWith(start); };
    if (unreadable || std::ranges::any_of(failingCalls, matches)) {
        throw SecureStoreException("Scripted failure of " + call.toStdString());
    }
}

} // namespace orvel::test
