#pragma once

#include <QString>
#include <QTranslator>

namespace orvel::test {

/// Qt's own texts, the system's error messages among them, in `language` for as long as this
/// lives, as the window installs them when its language changes. Fails the test when Qt has no
/// texts in that language.
class QtTextsIn {
public:
    explicit QtTextsIn(const QString& language);
    QtTextsIn(const QtTextsIn&) = delete;
    QtTextsIn& operator=(const QtTextsIn&) = delete;
    ~QtTextsIn();

private:
    QTranslator _texts;
};

/// The system's message for a full disk, in the language of Qt's texts of the moment.
[[nodiscard]] QString diskFullMessage();

} // namespace orvel::test
