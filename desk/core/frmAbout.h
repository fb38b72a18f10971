// frmAbout: the About box with the version and the details of the MySQL connection.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // The information label's text: ini file, server host and MySQL user,
    // each after CR LF CR LF.
    static QString InfoText(const QString &iniFile, const QString &host, const QString &user);

    QFrame *Frame1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *lblAboutVersion = nullptr;
    QLabel *lblInfos = nullptr;
    QLabel *lblMore = nullptr;

    // Switches between the compact and the extended height.
    void lblMore_Click();

private:
    void Form_Load();
    QLabel *bottomLine = nullptr; // the one line at the foot of the frame
};
