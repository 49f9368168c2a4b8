#pragma once

#include "models/key_terms/project_key_term.h"

#include <QByteArray>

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
    KeyTermMap(Map terms) : _terms(std::move(terms)) {}
    KeyTermMap(std::initializer_list<value_type> terms) : _terms(terms) {}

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
    /// of its own.
    [[nodiscard]] Map& edit();
    [[nodiscard]] ProjectKeyTerm* find(const QString& id) { return edit().find(id); }
    ProjectKeyTerm& operator[](const QString& id) { return edit()[id]; }
    ProjectKeyTerm& insert(const QString& id, ProjectKeyTerm term) {
        return edit().insert(id, std::move(term));
    }
    bool insertIfAbsent(const QString& id, ProjectKeyTerm term) {
        return edit().insertIfAbsent(id, std::move(term));
    }
    bool remove(const QString& id) { return edit().remove(id); }
    template <typename Predicate>
    qsizetype removeIf(Predicate predicate) {
        return edit().removeIf(std::move(predicate));
    }
    void reserve(qsizetype count) { edit().reserve(count); }
    void clear() { *this = {}; }

    /// Copies of one stored record are equal without being decoded. As for any map, the order
    /// takes no part.
    friend bool operator==(const KeyTermMap& a, const KeyTermMap& b);

private:
    struct Stored;

    Map _terms;
    /// While set, the terms are its own and `_terms` is unused.
    std::shared_ptr<Stored> _stored;
};

/// Skips the entries that are no terms. An entry's key becomes its term's id.
[[nodiscard]] KeyTermMap keyTermsFromJson(const Json& json);

} // namespace orvel
