// VaneCTIApp against the fake server: logon order, identity and port rules, failures, lines.
#include "telephony/cti/VaneCTIApp.h"

#include "platform/Registry.h"
#include "telephony/cti/EServerSettings.h"
#include "tests/fakes/cti/FakeCtiServer.h"
#include "telephony/util/ESysUtil.h"
#include "tests/fakes/cti/ReferenceDes.h"
#include "tests/telephony/cti/CtiTestSupport.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

using platform::Hive;
using platform::Registry;

namespace {

const std::vector<FakeCtiServer::Line> kThreeLines = {
    {10, "Zentrale", "Zentrale", "**10", 0x08, 0},
    {11, "Gone", "", "", 0, static_cast<std::int32_t>(0x80000049u)},
    {12, "Fax", "Fax", "", 0x40, 0},
};

class CtiAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Start());
        fake.SetLines(kThreeLines);
        ctitest::CheckDefaultClientKey(fake);
        app.m_dwCtiTimeout = 20000; // ends as soon as the reply is in
    }

    // As the COM object does before it goes: no connection thread may call into
    // the application while it is being destroyed.
    void TearDown() override { app.Disconnect(nullptr, 1, nullptr); }

    void Client(Hive hive, const char *name, const std::string &value)
    {
        ASSERT_TRUE(Registry::writeString(hive, EServerSettings::kClientKey, name, QString::fromStdString(value)));
    }
    void ClientDword(Hive hive, const char *name, std::uint32_t value)
    {
        ASSERT_TRUE(Registry::writeDword(hive, EServerSettings::kClientKey, name, value));
    }
    // The registry names the fake: its address in the list and its port.
    void RegistryNamesFake(const std::string &list)
    {
        Client(Hive::Machine, "Server", list);
        ClientDword(Hive::Machine, "CtiPort", fake.Port());
    }
    FakeCtiServer::Request Login() const
    {
        for (const auto &r : fake.Requests())
            if (r.name == "LOGIN")
                return r;
        return {};
    }

    QCoreApplication &qapp = ctitest::App(); // before the application object: its window needs it
    ctitest::PrivateHives hives;
    EServerSettings settings;
    FakeCtiServer fake;
    VaneCTIApp app{&settings};
};

TEST_F(CtiAppTest, LogonOpensEveryLineItMaySee)
{
    app.SetServer(fake.Address().c_str(), fake.Port());
    EXPECT_EQ(app.Connect(3), 0);
    EXPECT_EQ(fake.RequestNames(),
              (std::vector<std::string>{"GETSERVERVERSION", "SETCLIENTAUTH", "LOGIN", "NUMLINES",
                                        "LINEDETAILS", "LINEOPEN", "LINEDETAILS", "LINEDETAILS",
                                        "LINEOPEN"}));
    const auto requests = fake.Requests();
    EXPECT_EQ(requests[1].Field("CLIENTAPP"), "0x00000003");
    EXPECT_EQ(requests[5].Field("LINEID"), "0x0000000A");
    EXPECT_EQ(requests[8].Field("LINEID"), "0x0000000C");
    for (std::size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].rawId, FakeCtiServer::Number(static_cast<std::int32_t>(i)));
    EXPECT_EQ(app.LineCount(), 3u);
    EXPECT_EQ(app.LastLoginResult(), 0);
    const auto login = Login();
    EXPECT_EQ(login.Field("VERSION"), "0x00000005");
    EXPECT_EQ(login.Field("CTIAPP"), "0x00000001");
    EXPECT_EQ(login.Field("CLIENTVERSION"), "");
    EXPECT_EQ(login.Field("USER"), ETagMessage::EscapeText(ESysUtil::GetUserName()));
    EXPECT_EQ(login.Field("USERLOGINOPTION"), "0x00000000");
    EXPECT_EQ(login.Field("CLIENTCUSTCOMPUTERNAME"), ETagMessage::EscapeText(ESysUtil::GetComputerName()));

    EXPECT_EQ(app.FirstLineId(), 10);
    EXPECT_EQ(app.NextLineId(), -1) << "LINEDETAILS refused";
    EXPECT_EQ(app.NextLineId(), 12);
    EXPECT_EQ(app.NextLineId(), -1) << "end of the lines";
}

TEST_F(CtiAppTest, SetLoginOverridesTheSettings)
{
    Client(Hive::User, "CustomUserName", "agent7");
    Client(Hive::User, "CustomPassword", "reg-pw");
    ClientDword(Hive::User, "CustomUserLoginOption", 0);
    app.SetServer(fake.Address().c_str(), fake.Port());

    app.SetLogin("", "ignored");
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("USER"), ETagMessage::EscapeText(ESysUtil::GetUserName())) << "option 0: the account";
    EXPECT_EQ(Login().Field("PASSWORD"), "reg-pw");

    fake.ClearTranscript();
    ClientDword(Hive::User, "CustomUserLoginOption", 1);
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("USER"), "agent7");
    EXPECT_EQ(Login().Field("USERLOGINOPTION"), "0x00000001");

    fake.ClearTranscript();
    app.SetLogin("boss", "b0ss;pw");
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("USER"), "boss");
    EXPECT_EQ(Login().Field("PASSWORD"), "b0ss%3Bpw");
    EXPECT_EQ(Login().Field("USERLOGINOPTION"), "0x00000002") << "whatever the settings say";

    fake.ClearTranscript();
    ClientDword(Hive::Machine, "CustomComputerLoginOption", 1);
    Client(Hive::Machine, "CustomComputerName", "desk 9");
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("CLIENTCUSTCOMPUTERNAME"), "desk 9");
    EXPECT_EQ(Login().Field("COMPUTERLOGINOPTION"), "0x00000001");
}

// Each logon value the code page cannot carry fails Connect before anything
// is sent, and the problem names the value; the others go as they are.
TEST_F(CtiAppTest, LogonValuesOutsideTheCodePageAreNeverSent)
{
    const QString outside = QString::fromUtf8("\u0141ukasz \u0418\u0432\u0430\u043d \u20ac");
    struct Row {
        const char *name;
        Hive hive;
        const char *option; // its login option, set to 1
    } rows[] = {
        {"CustomUserName", Hive::User, "CustomUserLoginOption"},
        {"CustomPassword", Hive::User, nullptr},
        {"CustomComputerName", Hive::Machine, "CustomComputerLoginOption"},
    };
    app.SetServer(fake.Address().c_str(), fake.Port());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ctitest::PrivateHives fresh;
        ASSERT_TRUE(Registry::writeString(row.hive, EServerSettings::kClientKey, row.name, outside));
        if (row.option)
            ClientDword(row.hive, row.option, 1);
        EXPECT_EQ(app.Connect(3), -2);
        EXPECT_EQ(app.LogonProblem(),
                  std::string("The setting ") + row.name + " holds characters that the code page cannot carry.");
        EXPECT_TRUE(fake.Requests().empty());
        EXPECT_EQ(fake.AcceptedCount(), 0);
    }
    ctitest::PrivateHives fresh;
    ASSERT_TRUE(Registry::writeString(Hive::User, EServerSettings::kClientKey, "CustomPassword",
                                      QString::fromUtf8("p\u00e4ss\u20ac")));
    EXPECT_EQ(app.Connect(3), 0);
    EXPECT_EQ(app.LogonProblem(), "");
    EXPECT_EQ(Login().Field("PASSWORD"), ETagMessage::EscapeText("p\xe4ss\x80"));
}

// The host name as the logon sees it, in a UTS namespace of this thread
// (unshare --uts) that ends with the test's own host name restored.
class HostName {
public:
    HostName()
    {
        char name[256] = {};
        gethostname(name, sizeof name);
        m_saved = name;
        m_ok = unshare(CLONE_NEWUTS) == 0;
    }
    ~HostName()
    {
        if (m_ok)
            sethostname(m_saved.data(), m_saved.size());
    }
    bool Set(const std::string &name) { return m_ok && sethostname(name.data(), name.size()) == 0; }

private:
    std::string m_saved;
    bool m_ok = false;
};

TEST_F(CtiAppTest, HostNamesOfEveryLengthAndCodePageGiveTheLogonAComputerName)
{
    HostName host;
    if (!host.Set("probe"))
        GTEST_SKIP() << "no UTS namespace without root";
    app.SetServer(fake.Address().c_str(), fake.Port());
    // The longest name Linux allows is read whole, then cut to 15 characters.
    ASSERT_TRUE(host.Set(std::string(64, 'h')));
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("CLIENTCOMPUTERNAME"), std::string(15, 'h'));
    EXPECT_EQ(Login().Field("CLIENTCUSTCOMPUTERNAME"), std::string(15, 'h'));
    EXPECT_EQ(Login().Field("CLIENTCOMPUTERUSERDOMAIN"), std::string(15, 'h'));

    // A name outside the code page fails every Connect until a custom name is set.
    fake.ClearTranscript();
    ASSERT_TRUE(host.Set("\xc5\x81\xc3\xb3" "d\xc5\xba")); // "Łódź" in UTF-8
    EXPECT_EQ(app.Connect(3), -2);
    EXPECT_EQ(app.LogonProblem(), "The computer name \xc5\x81\xc3\xb3" "d\xc5\xba holds characters that the code "
                                  "page cannot carry; set CustomComputerName.");
    EXPECT_TRUE(fake.Requests().empty());
    ClientDword(Hive::Machine, "CustomComputerLoginOption", 1);
    Client(Hive::Machine, "CustomComputerName", "desk 9");
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("CLIENTCUSTCOMPUTERNAME"), "desk 9");
}

TEST_F(CtiAppTest, ProtectedPasswordIsSentDecrypted)
{
    std::ifstream in(std::string(std::getenv("ARDENA_SOURCE_DIR")) + "/tests/telephony/cti/data/protected-values.txt");
    std::string name, value;
    while (in >> name >> value)
        if (name == "custom-password")
            Client(Hive::User, "CustomPassword", value);
    app.SetServer(fake.Address().c_str(), fake.Port());
    ASSERT_EQ(app.Connect(3), 0);
    EXPECT_EQ(Login().Field("PASSWORD"), "s3cret-Pw%E4");
}

TEST_F(CtiAppTest, ServerListAndPortRules)
{
    // An empty SetServer host leaves the registry in charge, port included.
    app.SetServer("", 7000);
    EXPECT_EQ(app.Connect(3), -1) << "no Server list";
    EXPECT_EQ(app.Server(), "");

    const std::string refused = ctitest::NetHost(250);
    RegistryNamesFake(refused + ";;" + fake.Address());
    EXPECT_EQ(app.Connect(3), 0);
    EXPECT_EQ(app.Server(), fake.Address()) << "the second entry after the refused first";
    EXPECT_EQ(app.Port(), fake.Port());

    RegistryNamesFake(refused);
    EXPECT_EQ(app.Connect(3), -1);
    EXPECT_EQ(app.Server(), refused) << "the last host tried";
}

TEST_F(CtiAppTest, DefaultCtiPortIs7202)
{
    FakeCtiServer standard(ctitest::NetHost(7), 7202);
    ASSERT_TRUE(standard.Start()) << "nothing else of this tree listens on .7:7202";
    standard.SetLines(kThreeLines);
    Client(Hive::Machine, "Server", standard.Address());
    EXPECT_EQ(app.Connect(3), 0);
    EXPECT_EQ(app.Port(), 7202);
    EXPECT_EQ(standard.AcceptedCount(), 1);
}

// A CtiPort beyond 16 bits is never cut to another port: Connect fails with
// that port, and the server on the port it would wrap to hears nothing.
TEST_F(CtiAppTest, CtiPortOutsideTheTcpRangeIsNeverTried)
{
    FakeCtiServer wrapped(ctitest::NetHost(22), 7202);
    ASSERT_TRUE(wrapped.Start()) << "nothing else of this tree listens on .22:7202";
    wrapped.SetLines(kThreeLines);
    Client(Hive::Machine, "Server", wrapped.Address());
    for (const std::uint32_t port : {72738u, 0xFFFF1C22u}) {
        ClientDword(Hive::Machine, "CtiPort", port);
        EXPECT_EQ(app.Connect(3), -1) << port;
        EXPECT_EQ(app.Port(), std::int32_t(port));
        EXPECT_EQ(app.Server(), wrapped.Address());
    }
    EXPECT_EQ(wrapped.AcceptedCount(), 0);
    ClientDword(Hive::Machine, "CtiPort", 7202);
    EXPECT_EQ(app.Connect(3), 0);
}

TEST_F(CtiAppTest, RefusedLogonClosesTheConnection)
{
    fake.Reply("LOGIN", {{"REPLY", FakeCtiServer::Number(-20)}});
    app.SetServer(fake.Address().c_str(), fake.Port());
    EXPECT_EQ(app.Connect(3), -2);
    EXPECT_EQ(app.LastLoginResult(), -20);
    EXPECT_TRUE(fake.WaitForConnections(0)) << "closed by the client";
    EXPECT_TRUE(ctitest::PumpUntil([&] { return app.ConnectionCount() == 0; }));

    fake.Ignore("LOGIN");
    // The logon's wait runs out; the two handshake replies before it must
    // still come in time on a loaded machine.
    app.m_dwCtiTimeout = 5000;
    EXPECT_EQ(app.Connect(3), -2);
    EXPECT_EQ(app.LastLoginResult(), -1) << "no reply";
}

TEST_F(CtiAppTest, FailedHandshakeClosesTheConnection)
{
    Client(Hive::Machine, "ClientKey", "NotTheServersKey");
    app.SetServer(fake.Address().c_str(), fake.Port());
    EXPECT_EQ(app.Connect(3), -1);
    EXPECT_EQ(fake.RequestNames(), (std::vector<std::string>{"GETSERVERVERSION", "SETCLIENTAUTH"}));
    EXPECT_TRUE(fake.WaitForConnections(0));

    // The key is a registry setting: the server's key makes it pass.
    Client(Hive::Machine, "ClientKey", EServerSettings::kDefaultClientKey);
    EXPECT_EQ(app.Connect(3), 0);
}

TEST_F(CtiAppTest, NoLineTaken)
{
    fake.SetLines({});
    app.SetServer(fake.Address().c_str(), fake.Port());
    EXPECT_EQ(app.Connect(3), -3);
    EXPECT_TRUE(fake.WaitForConnections(0)) << "closed by the client, as any failed Connect";
    EXPECT_TRUE(ctitest::PumpUntil([&] { return app.ConnectionCount() == 0; }));
    EXPECT_EQ(app.CurrentConnection(), 0u);

    fake.SetLines({{5, "x", "", "", 0, static_cast<std::int32_t>(0x80000049u)}});
    EXPECT_EQ(app.Connect(3), -3);
    EXPECT_TRUE(fake.WaitForConnections(0));

    // A LINEOPEN that fails still counts as a line taken.
    fake.SetLines({{5, "x", "", "", 0, 0}});
    fake.Reply("LINEOPEN", {{"REPLY", "0x80000049"}});
    EXPECT_EQ(app.Connect(3), 0);
    EXPECT_NE(app.CurrentConnection(), 0u);
}

TEST_F(CtiAppTest, ReconnectOpensTheLinesAgain)
{
    app.SetServer(fake.Address().c_str(), fake.Port());
    ASSERT_EQ(app.Connect(3), 0);
    fake.DropConnections();
    ASSERT_TRUE(ctitest::PumpUntil([&] { return app.ConnectionCount() == 0; }));
    fake.ClearTranscript();
    ASSERT_EQ(app.Connect(3), 0);
    const auto requests = fake.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().rawId, FakeCtiServer::Number(9)) << "IDs keep counting";
    EXPECT_EQ(fake.AcceptedCount(), 2);
}

// A server that drops in the middle of a line: the next logon's replies are
// read as sent, not glued to the cut line, so Connect succeeds at once.
TEST_F(CtiAppTest, ReconnectAfterALineCutOffLogsOnAtOnce)
{
    app.SetServer(fake.Address().c_str(), fake.Port());
    for (const std::size_t cut : {std::size_t(12), std::size_t(1024 * 1024 + 4096)}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(app.Connect(3), 0);
        fake.PushRaw("<CTICMD><EVENT>NEWUSERMESSAGE</EVENT><X>" + std::string(cut, 'h'));
        fake.DropConnections();
        ASSERT_TRUE(ctitest::PumpUntil([&] { return app.ConnectionCount() == 0; }));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(app.Connect(3), 0);
        // Replies glued to the cut line would leave the logon to its limit.
        EXPECT_TRUE(test::endedBeforeItsLimit(test::msOf(std::chrono::steady_clock::now() - start),
                                              VaneCtiConnection::kRequestTimeoutMs));
        app.Disconnect(nullptr, 1, nullptr);
    }
}

// Neither the password nor the client key reaches the debug output.
TEST_F(CtiAppTest, SecretsStayOutOfTheDebugOutput)
{
    app.SetServer(fake.Address().c_str(), fake.Port());
    app.SetLogin("boss", "TopSecretPw");
    setenv("PYLONEX_DEBUG_OUTPUT", "1", 1);
    testsupport::StderrCapture capture;
    const std::int32_t result = app.Connect(3);
    const std::string text = capture.Take();
    unsetenv("PYLONEX_DEBUG_OUTPUT");
    ASSERT_EQ(result, 0);
    EXPECT_NE(text.find('\n'), std::string::npos) << "the byte fields were written";
    EXPECT_EQ(text.find("TopSecretPw"), std::string::npos);
    EXPECT_EQ(text.find("PylonexClientKey"), std::string::npos);
    EXPECT_EQ(text.find("50796C6F6E6578436C69656E744B6579"), std::string::npos) << "the key in hex";
}

} // namespace
