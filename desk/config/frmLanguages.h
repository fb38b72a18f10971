// frmLanguages: the dialog that adds, deletes and edits the languages.
#pragma once

#include "desk/config/Languages.h"

#include <QDialog>

#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmLanguages : public QDialog {
    Q_OBJECT
public:
    explicit frmLanguages(QWidget *parent = nullptr);

    QListWidget *lstLanguages = nullptr;
    QLabel *lblLangShort = nullptr;
    QLineEdit *txtLangShort = nullptr;
    QLabel *lblYouveBeen = nullptr;
    QLineEdit *txtYouveBeen = nullptr;
    QLabel *lblTheCaller = nullptr;
    QLineEdit *txtTheCaller = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdSave = nullptr;

    // langIDs[i]: the LangID of entry i of lstLanguages.
    std::vector<int> langIDs;

    void lstLanguages_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdSave_Click();

private:
    void Form_Load();
    LanguageTexts boxTexts() const;
    void enableEditing(bool enabled);
    void selectEntry(int row);

    // The selected language as loaded and as the boxes showed it then: a
    // save writes only what the user changed.
    RowTexts m_loaded;
    LanguageTexts m_shown;
};
