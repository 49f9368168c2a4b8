#pragma once

#include <QSet>
#include <QString>

namespace orvel {

/// Thousands of records name the same few authors and projects. A name handed through here shares
/// the one copy that is kept of it, so that they are held once in memory, not once per record.
class SharedNames {
public:
    void share(QString& name);
    void clear() { _names.clear(); }

private:
    QSet<QString> _names;
};

} // namespace orvel
