// The MSN configuration window opened on the unlocked call window, against the demo data.
#pragma once

#include "desk/config/frmMsnConfig.h"
#include "desk/config/frmMsnConfigWidgets.h"
#include "tests/desk/core/CallWindowFixture.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>
#include <optional>
#include <memory>

// The demo's client list in company-name order, as the call window holds it.
inline const QStringList demoMsns{
    "0301234501", "0891234505", "0401234504", "0301234502", "0301234503"};

// Opens frmMsnConfig over the call window, and swaps the file-picker and button-runner hooks for
// recorders that the tests read.
class MsnConfigWindow : public CallWindowTest {
protected:
    void SetUp() override
    {
        CallWindowTest::SetUp();
        // The master unlock: the configuration works with the master account.
        test::TestDatabase::connectMaster(dbConnection, QStringLiteral("ardena_master"));
        // Both global hooks are saved before they are replaced, so TearDown can put them back;
        // left in place, they would call lambdas that capture a fixture that no longer exists.
        savedFileOpen = MsnConfigFileOpen();
        savedRunButton = frmMsnConfig::RunButton();
        // Records the title and filter of each picker request and answers with whatever the test
        // put in picked.
        MsnConfigFileOpen() = [this](QWidget *, const QString &title, const QString &filter) {
            pickerTitles.push_back(title);
            pickerFilters.push_back(filter);
            return picked;
        };
        // Records each button run with its four arguments and reports success without starting
        // anything.
        frmMsnConfig::RunButton() = [this](int action, const QString &link, const QString &parameters,
                                        const QString &directory) {
            runs.push_back({action, link, parameters, directory});
            return true;
        };
    }

    void TearDown() override
    {
        // The form goes first, while the call window, its Qt parent, still exists; the hooks are
        // restored before the base fixture tears the window down.
        form.reset();
        MsnConfigFileOpen() = savedFileOpen;
        frmMsnConfig::RunButton() = savedRunButton;
        CallWindowTest::TearDown();
    }

    // Each call replaces any earlier form, destroying it.
    frmMsnConfig &open()
    {
        form = std::make_unique<frmMsnConfig>(window.get());
        return *form;
    }

    // Selects the MSN's entry as a click of the MSN list does.
    void pick(const QString &msn)
    {
        // The row is the MSN's index in clientMSN, taken to match the list's order. An unknown MSN
        // gives the list's size, which the assertion rejects before setCurrentRow is reached.
        const int row = int(std::find(clientMSN.begin(), clientMSN.end(), msn) - clientMSN.begin());
        ASSERT_LT(row, form->lstConfigmsn->count()) << msn.toStdString();
        form->lstConfigmsn->setCurrentRow(row);
    }

    QStringList msnList() const
    {
        QStringList out;
        for (int i = 0; i < form->lstConfigmsn->count(); ++i)
            out << form->lstConfigmsn->item(i)->text();
        return out;
    }

    QStringList clientList() const
    {
        QStringList out;
        for (int i = 0; i < window->cmbCompname->count(); ++i)
            out << window->cmbCompname->itemText(i);
        return out;
    }

    // The table name is put into the SQL text as given, and only the MSN is passed as a parameter.
    static int count(const QString &table, const QString &msn)
    {
        return scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where MSN=?"), {msn})
            .toInt();
    }

    // One recorded call to the button runner, its fields in argument order.
    struct Run {
        int action;
        QString link, parameters, directory;
    };

    MsnConfigFileOpenFn savedFileOpen;
    frmMsnConfig::ButtonRunner savedRunButton;

    std::unique_ptr<frmMsnConfig> form;
    std::optional<QString> picked; // the file-open dialog's answer
    QStringList pickerTitles;
    QStringList pickerFilters;
    std::vector<Run> runs;
};
