#pragma once

// A test's own folder of ".prt" files: bytes written under a name, and a
// file's bytes read back whole.

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace halvtest {

class PrtFolder : public testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& text) const
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return file.fileName();
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace halvtest
