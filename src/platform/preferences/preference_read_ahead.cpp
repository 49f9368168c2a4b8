/*
 * Starts a worker in the constructor that loads the preferences, and settles in open() whether
 * what it read can still be used. Worker and opener share one database object, so open() can ask
 * the very object that did the reading whether the file has changed since.
 */
#include "platform/preferences/preference_read_ahead.h"

#include "platform/preferences/preference_contents.h"
#include "platform/preferences/sqlite_preference_database.h"

namespace orvel {

PreferenceReadAhead::PreferenceReadAhead(const QString& path, QStringList listsReadLate)
    : _database(std::make_shared<SqlitePreferenceDatabase>(path, std::move(listsReadLate))),
      _contents(std::async(
          std::launch::async, [database = _database]() -> std::unique_ptr<PreferenceContents> {
              auto snapshot = database->readAhead();
              if (!snapshot) {
                  return nullptr;
              }
              return std::make_unique<PreferenceContents>(std::move(*snapshot), database);
          })) {}

PreferenceReadAhead::PreferenceReadAhead(PreferenceReadAhead&&) noexcept = default;

PreferenceReadAhead& PreferenceReadAhead::operator=(PreferenceReadAhead&&) noexcept = default;

PreferenceReadAhead::~PreferenceReadAhead() = default;

std::unique_ptr<PreferenceContents> PreferenceReadAhead::open() {
    // Blocks until the worker ends and rethrows whatever it threw. It also empties the future, so
    // open() can be called only once on an object.
    std::unique_ptr<PreferenceContents> contents = _contents.get();
    if (!contents) {
        return std::make_unique<PreferenceContents>(_database->load(), _database);
    }
    if (auto changed = _database->loadSinceReadAhead()) {
        return std::make_unique<PreferenceContents>(std::move(*changed), _database);
    }
    return contents;
}

} // namespace orvel
