#include "support/child_test.h"

#include "utils/literals.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace orvel::test {

std::unique_ptr<QProcess> startChildTest(const QString& name, const char* variable,
                                         const QString& value) {
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_s + name});
    EXPECT_TRUE(child->waitForStarted());
    return child;
}

std::optional<QString> childTestValue(const char* variable) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

} // namespace orvel::test
