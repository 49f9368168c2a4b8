#pragma once

#include "models/key_terms/project_key_term.h"

#include <QByteArray>
#include <QSet>

#include <memory>

namespace orvel {

/// A project's glossary by term id, tombstones included, read like an `OrderedMap`. A glossary
/// loaded from a stored project stays in its stored form until first read: a whole Bible's is most
/// of its project, and the first screen shows none of it. It is decoded once, on whichever thread
/// asks first, and every copy shares that.
class KeyTermMap {
public:
    using Map = OrderedMap<QString, ProjectKeyTerm>;
    using key_type = QString;
    using mapped_type = ProjectKeyTerm;
    using value_type = Map::value_type;
    using const_iterator = Map::const_iterator;

    KeyTermMap() = default;
    KeyTermMap(Map terms) : _terms(std::move(terms)), _origin(std::make_shared<const Origin>()) {}
    KeyTermMap(std::initializer_list<value_type> terms)
        : _terms(terms), _origin(std::make_shared<const Origin>()) {}

    /// The terms whose JSON form, the value of a project's "keyTerms", is the `size` bytes at
    /// `from` in `record`, which must be JSON. They are decoded when first read, as
    /// `keyTermsFromJson` decodes them, with their recordings' paths resolved against
    /// `supportDir`.
    [[nodiscard]] static KeyTermMap fromStoredRecord(QByteArray record, qsizetype from,
                                                     qsizetype size, QString supportDir);

    [[nodiscard]] const Map& map() const;
    operator const Map&() const { return map(); }
    /// Whether reading the terms costs no decoding.
    [[nodiscard]] bool isDecoded() const;

    [[nodiscard]] qsizetype size() const { return map().size(); }
    [[nodiscard]] bool isEmpty() const { return map().isEmpty(); }
    [[nodiscard]] bool contains(const QString& id) const { return map().contains(id); }
    /// Null when the id is missing.
    [[nodiscard]] const ProjectKeyTerm* find(const QString& id) const { return map().find(id); }
    [[nodiscard]] std::optional<ProjectKeyTerm> get(const QString& id) const {
        return map().get(id);
    }
    [[nodiscard]] ProjectKeyTerm value(const QString& id,
                                       const ProjectKeyTerm& fallback = {}) const {
        return map().value(id, fallback);
    }
    [[nodiscard]] QList<QString> keys() const { return map().keys(); }
    [[nodiscard]] QList<ProjectKeyTerm> values() const { return map().values(); }
    [[nodiscard]] const_iterator begin() const { return map().begin(); }
    [[nodiscard]] const_iterator end() const { return map().end(); }

    /// The terms, to be changed in place. Like a shared `OrderedMap`, the map then becomes a copy
    /// of its own, which tells its changes apart from its copies' only by comparing every term.
    [[nodiscard]] Map& edit();
    /// Each of these notes the term that it may change, so that the copies of a map can be told
    /// apart by those terms alone.
    [[nodiscard]] ProjectKeyTerm* find(const QString& id) { return touch(id).find(id); }
    ProjectKeyTerm& operator[](const QString& id) { return touch(id)[id]; }
    ProjectKeyTerm& insert(const QString& id, ProjectKeyTerm term) {
        return touch(id).insert(id, std::move(term));
    }
    bool insertIfAbsent(const QString& id, ProjectKeyTerm term) {
        return touch(id).insertIfAbsent(id, std::move(term));
    }
    bool remove(const QString& id) { return touch(id).remove(id); }
    template <typename Predicate>
    qsizetype removeIf(Predicate predicate) {
        return terms().removeIf([&](const QString& id, const ProjectKeyTerm& term) {
            const bool removed = predicate(id, term);
            if (removed) {
                noteTouched(id);
            }
            return removed;
        });
    }
    void reserve(qsizetype count) { terms().reserve(count); }
    void clear() { *this = {}; }

    /// The ids of the terms in which this map and `other` may differ, when both come from one map
    /// by the changes above; none when that cannot be told without comparing every term.
    [[nodiscard]] std::optional<QSet<QString>> changedSince(const KeyTermMap& other) const;
    /// Equal with the terms in the same order, which the stored text keeps.
    [[nodiscard]] static bool sameInOrder(const KeyTermMap& a, const KeyTermMap& b);

    /// Copies of one stored record are equal without being decoded. As for any map, the order
    /// takes no part.
    friend bool operator==(const KeyTermMap& a, const KeyTermMap& b);

private:
    struct Stored;
    /// Names the map that a line of copies started from.
    struct Origin {};

    /// The terms to change, with no note of what changes.
    [[nodiscard]] Map& terms();
    Map& touch(const QString& id) {
        noteTouched(id);
        return terms();
    }
    void noteTouched(const QString& id);

    Map _terms;
    /// While set, the terms are its own and `_terms` is unused.
    std::shared_ptr<Stored> _stored;
    /// Every map of one origin is that map changed in `_touched` alone, the order of the other
    /// terms kept. A map made whole, or read from its stored form, starts a line of its own, so
    /// that its first change is told apart from the copies of it by that change alone; an empty
    /// one starts none until its first noted change.
    std::shared_ptr<const Origin> _origin;
    QSet<QString> _touched;
};

/// Skips the entries that are no terms. An entry's key becomes its term's id.
[[nodiscard]] KeyTermMap keyTermsFromJson(const Json& json);

} // namespace orvel
