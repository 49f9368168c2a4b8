#pragma once

#include "platform/preferences/side_value.h"

#include <QByteArray>
#include <QString>

namespace orvel {

/// One record of a large list. The store never looks inside `json`, so a row that its owner cannot
/// read stays as it is until it is replaced or removed.
struct PreferenceRow {
    /// What the record is filed under (a take's passage, a comment's take); empty in a flat list.
    QString group{};
    /// Unique within the group.
    QString id{};
    /// The record's compact JSON form, in UTF-8.
    QByteArray json{};
    SideValue side{};

    bool operator==(const PreferenceRow&) const = default;
};

} // namespace orvel
