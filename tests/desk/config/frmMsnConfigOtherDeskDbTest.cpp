// The MSN configuration's saves while another desk changed the MSN: untouched parts keep its change, the rest asks.
#include "tests/desk/config/MsnConfigFixture.h"
#include "tests/desk/config/OtherDeskCase.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Parameterised fixture: each OtherDeskCase runs the same check against the MSN window provided by
// MsnConfigWindow.
class MsnConfigOtherDesk : public MsnConfigWindow, public ::testing::WithParamInterface<OtherDeskCase> {};

TEST_P(MsnConfigOtherDesk, KeepsWhatTheUserLeftAndAsksBeforeOverwriting)
{
    // The parameter is copied so its open hook can be set for this fixture instance.
    OtherDeskCase c = GetParam();
    // The fixture owns the window; Baker & Sons, 0301234501, is selected first.
    c.open = [this]() -> std::shared_ptr<QWidget> { return {&open(), [](QWidget *) {}}; };
    // The fixture's sql is passed in as the way to run the other desk's statements.
    CheckSaveOverOtherDesk(c, [](const QString &statement) { sql(statement); });
}

// cmdConfigSave_Click(0) saves the shown MSN only. The tests below pass 1 to save for all MSNs of
// the customer.
const auto save = As<frmMsnConfig>([](frmMsnConfig *f) { f->cmdConfigSave_Click(0); });
// Joins important infos and company name as "a|b", so one comparison covers both columns.
const char *const baker = "select concat(ImpInfo, '|', CompanyName) from ardena_client.msn_data where "
                          "MSN='0301234501'";
// Comma-joined names of message type 0, the list the question below calls E-Mail recipients.
const char *const eMails = "select group_concat(Name) from ardena_client.msn_address where MSN='0301234501' and "
                           "MessageType=0";

// Each case names itself, and the last lambda uses that name as the test name. A case runs one
// statement as the other desk, then one edit and the save in the window, and reads the result back
// with a query. Where the edit touches the part the other desk changed, a question text and the
// value after overwriting follow. Otherwise those are null and the other desk's change must
// survive the save.
INSTANTIATE_TEST_SUITE_P(Parts, MsnConfigOtherDesk,
    ::testing::Values(
        OtherDeskCase{"untouched_important_infos", nullptr,
            "update ardena_client.msn_data set ImpInfo='Mr Baker ill, send all calls to Tom' where MSN='0301234501'",
            [](QWidget *) {}, save, baker, "Mr Baker ill, send all calls to Tom|Baker & Sons Plumbing", nullptr,
            nullptr},
        OtherDeskCase{"important_infos_on_both", nullptr,
            "update ardena_client.msn_data set ImpInfo='Mr Baker ill' where MSN='0301234501'",
            As<frmMsnConfig>([](frmMsnConfig *f) {
                // Only important infos is changed on both sides, so the question names that part
                // alone. The query reads the company name in the same pass.
                f->txtConfigImpInfo->setPlainText("Flooding season");
                f->txtConfigcompanyname->setText("Baker & Sons");
            }),
            save, baker, "Mr Baker ill|Baker & Sons Plumbing",
            "The settings of this MSN (important infos) have been changed by someone else since this window "
            "opened. Do you want to overwrite them?",
            "Flooding season|Baker & Sons"},
        OtherDeskCase{"recipient_list_on_both", nullptr,
            "insert into ardena_client.msn_address (MSN, MessageType, Address, Name) values ('0301234501', 0, "
            "'t@example.org', 'Theirs')",
            As<frmMsnConfig>([](frmMsnConfig *f) { f->cmdAdd_Click(0); }), save, eMails, "Office,Tom Baker,Theirs",
            "The settings of this MSN (E-Mail recipients) have been changed by someone else since this window "
            "opened. Do you want to overwrite them?",
            "Office,Tom Baker,New Name"},
        OtherDeskCase{"untouched_recipients_and_buttons", nullptr,
            "insert into ardena_client.msn_address (MSN, MessageType, Address, Name) values ('0301234501', 1, "
            "'4917', 'Theirs');\nupdate ardena_client.msn_button set ButtonLink='https://new.example.org/' where "
            "MSN='0301234501' and ButtonNr=0",
            As<frmMsnConfig>([](frmMsnConfig *f) { f->txtConfigButtonCaption[1]->setText("Prices"); }), save,
            "select concat((select group_concat(Name) from ardena_client.msn_address where MSN='0301234501' and "
            "MessageType=1), '|', (select group_concat(concat(ButtonNr, ButtonCaption, ButtonLink) order by ButtonNr) "
            "from ardena_client.msn_button where MSN='0301234501' and ButtonNr<2))",
            "Tom Baker (mobile),Theirs|0Web sitehttps://new.example.org/,1Prices/usr/share/doc/ardena/pricelist.txt",
            nullptr, nullptr},
        OtherDeskCase{"button_on_both", nullptr,
            "update ardena_client.msn_button set ButtonLink='https://new.example.org/' where MSN='0301234501' and "
            "ButtonNr=0",
            As<frmMsnConfig>([](frmMsnConfig *f) { f->txtConfigButtonCaption[0]->setText("Home page"); }), save,
            "select concat(ButtonCaption, ButtonLink) from ardena_client.msn_button where MSN='0301234501' and "
            "ButtonNr=0",
            "Web sitehttps://new.example.org/",
            "The settings of this MSN (button 1) have been changed by someone else since this window opened. Do you "
            "want to overwrite them?",
            "Home pagehttps://www.example.org/"}),
    [](const ::testing::TestParamInfo<OtherDeskCase> &info) { return std::string(info.param.name); });

// The save for all MSNs of the customer writes what the user changed to each
// of them; the rest of each MSN, another desk's change included, stays.
TEST_F(MsnConfigWindow, SaveForTheCustomerWritesOnlyTheChangedParts)
{
    open();
    // pick switches the window to another MSN of customer 2 before the edit.
    pick("0301234502");
    // The other desk changes a part the user does not touch, on an MSN that is not shown.
    sql("update ardena_client.msn_data set ImpInfo='Closed on Friday' where MSN='0301234503'");
    form->txtConfiggreetingmsg->setPlainText("Praxis Schmidt, guten Tag!");
    // Yes answers the first box the save shows. No overwrite question arises, because only the
    // greeting changed and no one else touched it.
    MessageBox::script({MessageBox::Answer::Yes});
    form->cmdConfigSave_Click(1);
    // The greeting reaches both MSNs, while the other desk's important infos and each MSN's own
    // company name stay. The empty field between colons is the shown MSN's empty important infos.
    EXPECT_EQ(scalar("select group_concat(concat(MSN, ':', GreetingMsg, ':', ImpInfo, ':', CompanyName) order by MSN) "
                     "from ardena_client.msn_data where CustomerID=2"),
        "0301234502:Praxis Schmidt, guten Tag!::Praxis Dr. Anna Schmidt,"
        "0301234503:Praxis Schmidt, guten Tag!:Closed on Friday:Praxis Dr. Anna Schmidt - Notdienst");
    // The other MSN keeps its own recipient names rather than receiving the shown MSN's lists.
    EXPECT_EQ(scalar("select group_concat(Name) from ardena_client.msn_address where MSN='0301234503' and "
                     "MessageType<3"),
        "Notdienst,Dr. Schmidt (mobil)");
}

// The save for all MSNs of the customer compares every MSN it writes: a part
// another desk changed on another MSN of the customer is written only once
// the user says so, and then on every MSN.
TEST_F(MsnConfigWindow, SaveForTheCustomerAsksWhenAnotherDeskChangedAnotherMsnOfIt)
{
    open();
    pick("0301234502");
    // The other desk changes the same part the user edits, but on the MSN that is not shown.
    sql("update ardena_client.msn_data set GreetingMsg='Notdienst, bitte warten' where MSN='0301234503'");
    form->txtConfiggreetingmsg->setPlainText("Praxis Schmidt, guten Tag!");
    const QString greetings = "select group_concat(concat(MSN, ':', GreetingMsg) order by MSN) from "
                              "ardena_client.msn_data where CustomerID=2";
    const QString before = scalar(greetings);
    MessageBox::clear();
    // The first answer goes to the first box and No to the overwrite question, which comes second.
    MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::No});
    form->cmdConfigSave_Click(1);
    ASSERT_EQ(MessageBox::shown().size(), 2u);
    EXPECT_EQ(MessageBox::shown()[1].text,
        "The settings of this MSN (greeting message of MSN 0301234503) have been changed by someone else since this "
        "window opened. Do you want to overwrite them?");
    // Refusing leaves every MSN unwritten, the shown one included, and adds no log entry.
    EXPECT_EQ(scalar(greetings), before);
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'altered MSN%'"), "0");
    MessageBox::clear();
    // Answering Yes twice writes the greeting to both MSNs.
    MessageBox::script({MessageBox::Answer::Yes, MessageBox::Answer::Yes});
    form->cmdConfigSave_Click(1);
    EXPECT_EQ(scalar(greetings), "0301234502:Praxis Schmidt, guten Tag!,0301234503:Praxis Schmidt, guten Tag!");
}

// A save that leaves another desk's important information in place does not
// show it in the window: changing the box later still asks first.
TEST_F(MsnConfigWindow, AChangeTheWindowDoesNotShowStillAsksAfterASave)
{
    open();
    sql("update ardena_client.msn_data set ImpInfo='Mr Baker ill, send all calls to Tom' where MSN='0301234501'");
    MessageBox::clear();
    // A save with no edits shows no box, writes nothing and logs nothing.
    form->cmdConfigSave_Click(0);
    // The streamed text is only built when the assertion fails, which is exactly when a box exists
    // to read.
    ASSERT_TRUE(MessageBox::shown().empty()) << MessageBox::shown()[0].text.toStdString();
    EXPECT_EQ(scalar("select count(*) from ardena_user.globallogs where LogEvent like 'altered MSN%'"), "0")
        << "a save that changed nothing";
    // Editing now clashes with the other desk's value, because the earlier save did not take that
    // value into the window.
    form->txtConfigImpInfo->setPlainText("Flooding season");
    MessageBox::clear();
    // Answering No keeps the other desk's text in the row.
    MessageBox::script({MessageBox::Answer::No});
    form->cmdConfigSave_Click(0);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].text,
        "The settings of this MSN (important infos) have been changed by someone else since this window opened. Do "
        "you want to overwrite them?");
    EXPECT_EQ(scalar("select ImpInfo from ardena_client.msn_data where MSN='0301234501'"),
        "Mr Baker ill, send all calls to Tom");
}

} // namespace
