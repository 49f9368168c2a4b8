#pragma once

#include <QAccessible>
#include <QList>
#include <QStringList>

namespace orvel::test {

/// What screen readers are told while it lives, as the platform would pass it on: each change of a
/// name or a description, with the text that the node has as it is told. A reader is taken to be
/// on meanwhile, as only then is anything told.
class ToldChanges final {
public:
    ToldChanges();
    ~ToldChanges();
    ToldChanges(const ToldChanges&) = delete;
    ToldChanges& operator=(const ToldChanges&) = delete;

    /// Whether this build can hear the platform at all: only the toolkit's private headers reach
    /// its switch. A test that listens is skipped without them.
    [[nodiscard]] static bool canListen();

    /// The descriptions told, in order.
    [[nodiscard]] QStringList descriptions() const {
        return textsOf(QAccessible::DescriptionChanged);
    }
    /// The names told, in order.
    [[nodiscard]] QStringList names() const { return textsOf(QAccessible::NameChanged); }

private:
    struct Change {
        QAccessible::Event kind;
        QString text;
    };

    static void hear(QAccessibleEvent* event);
    [[nodiscard]] QStringList textsOf(QAccessible::Event kind) const;

    QList<Change> _changes;
    QAccessible::UpdateHandler _before;
    bool _wasOn;
};

} // namespace orvel::test
