// TempAppData: a fresh, empty APPDATA folder for one test, removed afterwards.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace test {

// Points APPDATA at a new temporary folder while it lives; the settings file
// then is path() + "/Ardena II/ardena.ini". Restores the old value after.
class TempAppData {
public:
    TempAppData();
    ~TempAppData();
    TempAppData(const TempAppData &) = delete;
    TempAppData &operator=(const TempAppData &) = delete;

    QString path() const { return dir_.path(); }
    QString iniPath() const { return dir_.path() + QStringLiteral("/Ardena II/ardena.ini"); }

private:
    QTemporaryDir dir_;
    bool hadOld_;
    QByteArray old_;
};

} // namespace test
