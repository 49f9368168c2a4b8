#pragma once

#include <QHash>
#include <QList>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

namespace orvel {

/// A map that keeps its entries in insertion order and finds them by hash. Copies are cheap
/// (implicitly shared). Removing is linear; references end with the next change.
template <typename Key, typename Value>
class OrderedMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using const_iterator = typename QList<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> entries) {
        for (const auto& [key, value] : entries) {
            insert(key, value);
        }
    }

    void reserve(qsizetype count) {
        _entries.reserve(count);
        _places.reserve(count);
    }

    [[nodiscard]] qsizetype size() const { return _entries.size(); }
    [[nodiscard]] bool isEmpty() const { return _entries.isEmpty(); }
    [[nodiscard]] bool contains(const Key& key) const { return _places.contains(key); }

    /// Null when the key is missing.
    [[nodiscard]] const Value* find(const Key& key) const {
        const qsizetype place = _places.value(key, -1);
        return place < 0 ? nullptr : &_entries[place].second;
    }

    [[nodiscard]] Value* find(const Key& key) {
        const qsizetype place = _places.value(key, -1);
        return place < 0 ? nullptr : &_entries[place].second;
    }

    /// Where the key stands in the order; -1 when it is missing.
    [[nodiscard]] qsizetype placeOf(const Key& key) const { return _places.value(key, -1); }

    [[nodiscard]] std::optional<Value> get(const Key& key) const {
        const Value* found = find(key);
        return found ? std::make_optional(*found) : std::nullopt;
    }

    [[nodiscard]] Value value(const Key& key, const Value& fallback = Value()) const {
        const Value* found = find(key);
        return found ? *found : fallback;
    }

    /// Appends a default value when the key is missing.
    Value& operator[](const Key& key) {
        Value* found = find(key);
        return found ? *found : append(key, Value());
    }

    /// A key that is already there keeps its place.
    Value& insert(const Key& key, Value value) {
        Value* found = find(key);
        return found ? (*found = std::move(value)) : append(key, std::move(value));
    }

    /// Returns whether the key was missing.
    bool insertIfAbsent(const Key& key, Value value) {
        if (contains(key)) {
            return false;
        }
        append(key, std::move(value));
        return true;
    }

    bool remove(const Key& key) {
        const qsizetype place = _places.value(key, -1);
        if (place < 0) {
            return false;
        }
        _places.remove(key);
        _entries.removeAt(place);
        indexFrom(place);
        return true;
    }

    /// Removes the entries for which `predicate(key, value)` holds, and counts them.
    template <typename Predicate>
    qsizetype removeIf(Predicate predicate) {
        const qsizetype removed = _entries.removeIf(
            [&predicate](const value_type& entry) { return predicate(entry.first, entry.second); });
        if (removed > 0) {
            _places.clear();
            indexFrom(0);
        }
        return removed;
    }

    void clear() { *this = {}; }

    [[nodiscard]] QList<Key> keys() const { return column(&value_type::first); }
    [[nodiscard]] QList<Value> values() const { return column(&value_type::second); }

    [[nodiscard]] const_iterator begin() const { return _entries.cbegin(); }
    [[nodiscard]] const_iterator end() const { return _entries.cend(); }

    /// As for any map, the order takes no part.
    bool operator==(const OrderedMap& other) const {
        // Copies share their entries until one changes, and a large cache is compared often.
        if (size() == other.size() && _entries.constData() == other._entries.constData()) {
            return true;
        }
        return size() == other.size() && std::all_of(begin(), end(), [&other](const auto& entry) {
                   const Value* found = other.find(entry.first);
                   return found && *found == entry.second;
               });
    }

private:
    Value& append(const Key& key, Value value) {
        value_type& entry = _entries.emplaceBack(key, std::move(value));
        _places.insert(entry.first, _entries.size() - 1);
        return entry.second;
    }

    void indexFrom(qsizetype first) {
        for (qsizetype place = first; place < _entries.size(); ++place) {
            _places.insert(_entries.at(place).first, place);
        }
    }

    template <typename T>
    [[nodiscard]] QList<T> column(T value_type::* member) const {
        QList<T> result;
        result.reserve(size());
        for (const value_type& entry : _entries) {
            result.append(entry.*member);
        }
        return result;
    }

    QList<value_type> _entries;
    QHash<Key, qsizetype> _places;
};

} // namespace orvel
