/*
 * Installs Qt's translations for the life of an object and gives the full-disk message in
 * whichever language is then active.
 */
#include "support/platform/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <cerrno>

#include <gtest/gtest.h>

namespace orvel::test {

QtTextsIn::QtTextsIn(const QString& language) {
    const bool loaded = _texts.load(QStringLiteral("qtbase_") + language,
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    EXPECT_TRUE(loaded) << "Qt has no texts in " << language.toStdString();
    QCoreApplication::installTranslator(&_texts);
}

QtTextsIn::~QtTextsIn() {
    QCoreApplication::removeTranslator(&_texts);
}

QString diskFullMessage() {
    // Translated at the moment of the call, so call it while the wanted QtTextsIn lives.
    return qt_error_string(ENOSPC);
}

} // namespace orvel::test
