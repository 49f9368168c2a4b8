#pragma once

#include "platform/preferences/preference_store.h"
#include "utils/json_record.h"
#include "utils/literals.h"

#include <algorithm>
#include <optional>

namespace orvel {

/// One stored list of passages as it was read, kept in step with the store by its own writes. Once
/// another writer has changed the list, `isCurrent` is false and the list must be read again. A row
/// that cannot be read stays stored as it is.
template <typename Passage>
class PassageRows {
public:
    PassageRows(PreferenceStore& preferences, QString key)
        : _preferences(preferences), _key(std::move(key)) {
        for (auto& row : storedRows()) {
            const auto json = tryParseJson(QByteArrayView(row.json));
            _entries.push_back(
                {std::move(row), json ? tryDecodeJson<Passage>(*json) : std::nullopt});
        }
        _revision = _preferences.revision(_key);
    }

    [[nodiscard]] bool isCurrent() const { return _revision == _preferences.revision(_key); }

    [[nodiscard]] QList<Passage> passages() const {
        QList<Passage> passages;
        for (const auto& entry : _entries) {
            if (entry.passage) {
                passages.append(*entry.passage);
            }
        }
        return passages;
    }

    void append(const Passage& passage) {
        _entries.push_back({{.id = freeRowId(_preferences, _key, passage.id)}, std::nullopt});
        write(_entries.back(), passage);
    }

    /// False when no passage has its id.
    bool replace(const Passage& passage) {
        const auto found = find(passage.id);
        if (found != _entries.end()) {
            write(*found, passage);
        }
        return found != _entries.end();
    }

    void upsert(const Passage& passage) {
        if (!replace(passage)) {
            append(passage);
        }
    }

    template <typename Test>
    void removeIf(Test test) {
        std::erase_if(_entries, [&](const Entry& entry) {
            const bool goes = entry.passage && test(*entry.passage);
            if (goes) {
                own([&] { _preferences.removeRow(_key, {}, entry.row.id); });
            }
            return goes;
        });
    }

    /// Moves to the end when the anchor is absent or not stored.
    void moveBefore(const std::optional<QString>& anchorId, const QString& movedId) {
        const auto found = find(movedId);
        if (found == _entries.end() || anchorId == movedId) {
            return;
        }
        auto moved = std::move(*found);
        _entries.erase(found);
        _entries.insert(anchorId ? find(*anchorId) : _entries.end(), std::move(moved));
        own([this] { _preferences.replaceRows(_key, rows()); });
    }

    /// Makes this the list under another key.
    void moveTo(const QString& key) {
        const bool current = isCurrent();
        _preferences.replaceRows(key, rows());
        _preferences.remove(std::exchange(_key, key));
        _revision = current ? _preferences.revision(_key) : std::optional<quint64>();
    }

private:
    struct Entry {
        PreferenceRow row;
        std::optional<Passage> passage;
    };

    [[nodiscard]] std::vector<PreferenceRow> storedRows() {
        try {
            return _preferences.rows(_key);
        } catch (const PreferenceTypeException&) {
            // The first write would replace a plain text under this key. As rows it is safe.
            const auto text = _preferences.getString(_key).value_or(QString());
            const auto list = tryParseJson(text);
            std::vector<PreferenceRow> rows;
            if (list && list->is_array()) {
                for (const auto& item : *list) {
                    rows.push_back({.id = QString::number(rows.size()), .json = toJsonBytes(item)});
                }
            } else {
                rows.push_back({.id = u"unreadable"_s, .json = text.toUtf8()});
            }
            _preferences.remove(_key);
            _preferences.replaceRows(_key, rows);
            return rows;
        }
    }

    /// Ids made from the time can repeat, and a row must not replace another.
    [[nodiscard]] static QString freeRowId(const PreferenceStore& preferences, const QString& key,
                                           QString rowId) {
        while (preferences.findRow(key, {}, rowId)) {
            rowId += u'+';
        }
        return rowId;
    }

    [[nodiscard]] std::vector<PreferenceRow> rows() const {
        std::vector<PreferenceRow> rows;
        std::ranges::transform(_entries, std::back_inserter(rows), &Entry::row);
        return rows;
    }

    [[nodiscard]] auto find(const QString& id) {
        return std::ranges::find_if(
            _entries, [&](const Entry& entry) { return entry.passage && entry.passage->id == id; });
    }

    void write(Entry& entry, const Passage& passage) {
        entry.passage = passage;
        entry.row.json = toJsonBytes(passage.toJson());
        own([&] { _preferences.putRow(_key, entry.row); });
    }

    /// Makes a write of this list's own, after which the list is as current as it was before, if
    /// the store took the write.
    template <typename Write>
    void own(Write write) {
        const quint64 before = _preferences.revision(_key);
        const bool current = isCurrent();
        write();
        const quint64 after = _preferences.revision(_key);
        _revision = current && after != before ? std::make_optional(after) : std::nullopt;
    }

    PreferenceStore& _preferences;
    QString _key;
    std::vector<Entry> _entries;
    /// The store's revision of the list that `_entries` match; none once they may not.
    std::optional<quint64> _revision;
};

} // namespace orvel
