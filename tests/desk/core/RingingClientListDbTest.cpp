// A ringing start reads only the calling client; every other start lists all clients by company name.
#include "desk/core/DeskStartup.h"
#include "desk/core/frmArdena.h"
#include "desk/core/modDeklaration.h"
#include "tests/desk/core/DeskFixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using RingingClientList = DeskDbTest;

TEST_F(RingingClientList, RingingStartReadsItsClientOnly)
{
    // A second row of the MSN, as a configuration made on another desk leaves it.
    db::Connection root;
    test::TestDatabase::connectRoot(root);
    root.Execute("insert into ardena_client.msn_data (MSN, CompanyName) values ('0301234502', 'Aardvark Night Line')");

    frmArdena ringing(nullptr, frmArdena::Layout::Ringing);
    ASSERT_TRUE(ringing.Form_Load(QStringLiteral("/inc 0301234502 0307654321")));
    EXPECT_EQ(clientMSN, (std::vector<QString>{"0301234502", "0301234502"}));
    EXPECT_EQ(ringing.cmbCompname->currentIndex(), 0);
    EXPECT_EQ(ringing.cmbCompname->currentText(), "Aardvark Night Line [0301234502]");
    // The client shown is loaded by its MSN, as at every start.
    EXPECT_EQ(ringing.txtCompname->text(), "Praxis Dr. Anna Schmidt");
}

TEST_F(RingingClientList, UnknownMsnRingsWithAnEmptyList)
{
    frmArdena ringing(nullptr, frmArdena::Layout::Ringing);
    ASSERT_TRUE(ringing.Form_Load(QStringLiteral("/inc 0309999999 0307654321")));
    EXPECT_TRUE(clientMSN.empty());
    EXPECT_EQ(ringing.txtCompname->text(), "MSN (0309999999) not found!");
}

} // namespace
