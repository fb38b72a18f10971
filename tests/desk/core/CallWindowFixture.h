// A call window loaded against the demo data, with a client picked as the operator picks it.
#pragma once

#include "desk/core/frmArdena.h"
#include "tests/desk/core/DeskFixture.h"

#include <QComboBox>

#include <memory>

class CallWindowTest : public DeskDbTest {
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        window = std::make_unique<frmArdena>();
        ASSERT_TRUE(window->Form_Load(QString()));
    }
    void TearDown() override
    {
        window.reset();
        DeskDbTest::TearDown();
    }

    void selectClient(const QString &msn)
    {
        const int index = window->cmbCompname->findText(
            QStringLiteral("[") + msn + QStringLiteral("]"), Qt::MatchEndsWith);
        ASSERT_GE(index, 0) << msn.toStdString();
        window->cmbCompname->setCurrentIndex(index);
        window->cmbCompname_Click();
    }

    std::unique_ptr<frmArdena> window;
};
