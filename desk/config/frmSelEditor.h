// frmSelEditor: the editor of the "You've been" and "The caller" answer lists per language.
#pragma once

#include "desk/config/BodyEditorLanguages.h"
#include "desk/config/SelEditor.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmSelEditor : public QDialog {
    Q_OBJECT
public:
    explicit frmSelEditor(QWidget *owner = nullptr);

    QComboBox *cmbLanguage = nullptr;
    QPushButton *cmdSave = nullptr;
    // Index 0 "You've been", 1 "The caller".
    std::vector<QGroupBox *> fraSelection;
    std::vector<QLabel *> lblDisplayText;
    std::vector<QListWidget *> lstDisplayText;
    std::vector<QLabel *> lblShortText;
    std::vector<QLineEdit *> txtShortText;
    std::vector<QLabel *> lblLongText;
    std::vector<QLineEdit *> txtLongText;
    std::vector<QPushButton *> cmdMoveUp;
    std::vector<QPushButton *> cmdMoveDown;
    std::vector<QPushButton *> cmdNew;
    std::vector<QPushButton *> cmdEdit;
    std::vector<QPushButton *> cmdDelete;

    // The working copy of the chosen language's two lists.
    SelectionLists entries;
    // The lists as loaded and as shown after loading (or both as the last
    // save left them): a save writes only a list that differs from shown.
    SelectionLists m_loaded;
    SelectionLists m_shown;

    void Form_Load();
    void cmbLanguage_Click();
    void lstDisplayText_Click(int list);
    void txtShortText_Change(int list);
    void txtLongText_Change(int list);
    void cmdNew_Click(int list);
    void cmdEdit_Click(int list);
    void cmdDelete_Click(int list);
    void cmdMoveUp_Click(int list);
    void cmdMoveDown_Click(int list);
    void cmdSave_Click();
    void UpdateDeleteEditButtons();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFrame(int list);
    // Shows the list box anew from the working copy and selects the position (-1: none).
    void showList(int list, int select);
    void selectEntry(int list, int index);
    void move(int list, int step);

    std::vector<EditorLanguage> m_languages;
    bool m_showing = false; // boxes are being filled by the program
};
