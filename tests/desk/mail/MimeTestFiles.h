// Attachment files for the message tests, written into a temporary folder.
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString WriteMimeTestFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}
