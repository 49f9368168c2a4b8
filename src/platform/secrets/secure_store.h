#pragma once

#include "utils/task.h"

#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

namespace orvel {

/// The secure store cannot be read or written. An unreadable store is never an empty one.
class SecureStoreException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Secret texts by key. Calls take effect in the order in which they were made, a change is durable
/// when its call ends, and every failure is a `SecureStoreException`.
class SecureStore {
public:
    using Entries = QMap<QString, QString>;

    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<Entries> readAll() = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    /// Works on an unreadable store too, and leaves it readable and empty.
    virtual QCoro::Task<> removeAll() = 0;
};

} // namespace orvel
