#pragma once

#include "utils/literals.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvel::test {

/// A title or name as another install may send it, and the words that a label beside other text
/// shows of it.
struct HostileText {
    const char* what;
    QString sent;
    QString shown;
};

[[nodiscard]] inline QList<HostileText> hostileTexts() {
    return {
        {"an override left open", u"\u202Ereversed Override0"_s, u"reversed Override0"_s},
        {"an isolate left open", u"\u2067Amina"_s, u"Amina"_s},
        {"an isolate closed early", u"Amina\u2069\u202E"_s, u"Amina"_s},
        {"markup", u"<b>Amina</b> &amp; <br>co"_s, u"<b>Amina</b> &amp; <br>co"_s},
        {"line breaks", u"Lost\ncoin\r\n\u2028found\tagain\n"_s, u"Lost coin found again"_s},
        {"5,000 characters", u"word "_s.repeated(1'000),
         QStringList(16, u"word"_s).join(u' ') + u'…'},
    };
}

/// The words in one run set apart from the text around it.
[[nodiscard]] inline QString isolatedRun(const QString& words) {
    return u'\u2068' + words + u'\u2069';
}

} // namespace orvel::test
