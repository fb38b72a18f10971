// Records: the call information with its doubly escaped contact, and the line and user records.
#include "telephony/cti/ECtiCallInfo.h"
#include "telephony/cti/ECtiLineProps.h"
#include "telephony/cti/ECtiUserProps.h"
#include "telephony/cti/ETagMessage.h"

#include "tests/telephony/cti/RowName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A contact as the server sends it: each field escaped, then the whole text again.
std::string Contact(std::initializer_list<std::pair<const char *, const char *>> fields)
{
    std::string text;
    // Each value is escaped inside its own tag, and then the whole tag text is escaped again, so
    // the reader must unescape twice to get "M\xFCller & <Co>" back.
    for (const auto &[tag, value] : fields)
        text += std::string("<") + tag + ">" + ETagMessage::EscapeText(value) + "</" + tag + ">";
    return "<REMOTECONTACT>" + ETagMessage::EscapeText(text) + "</REMOTECONTACT>";
}

// Wraps the fields in a CTICMD with a CNCALLOFFERING event and CRLF, then extracts and reads them
// like a received line. EXPECT_TRUE rather than ASSERT lets a failed extract still read the empty
// event.
ECtiCallInfo Read(const std::string &fields)
{
    ETagMessage line;
    line.AppendText("<CTICMD><EVENT>CNCALLOFFERING</EVENT>" + fields + "</CTICMD>\r\n");
    ETagMessage event;
    EXPECT_TRUE(line.ExtractElement(event));
    ECtiCallInfo info;
    info.ReadCallInfo(event);
    return info;
}

TEST(ECtiCallInfo, ReadsEveryField)
{
    // The numbers come in hex and decimal (0x00000011 reads as 17), and LOCALNR is sent with 50
    // digits.
    const ECtiCallInfo info = Read(
        "<OUTBOUND>5</OUTBOUND><CALLID>0x00000011</CALLID><CALLSTATES>RINGING</CALLSTATES>"
        "<CALLSTATE>2</CALLSTATE><CALLFEATURES>0x00000100</CALLFEATURES><LINEID>3</LINEID>"
        "<LINENR>201</LINENR><UDISPLAYNAME>Op One</UDISPLAYNAME><UEMAIL>op@example.com</UEMAIL>"
        "<UUSERNAME>op1</UUSERNAME><UPHONENUMBER>201</UPHONENUMBER>"
        "<UPHONESECONDARY>202</UPHONESECONDARY><LOCALNR>" + std::string(50, '4') + "</LOCALNR>"
        "<REDIRECTINGNR>0301234</REDIRECTINGNR><CALLUNANSWERED>1</CALLUNANSWERED>" +
        Contact({{"CurrentNumberSC", "+49 30 1234"}, {"Company", "M\xFCller & <Co>"},
                 {"Notes", "50% off; a+b"}, {"Custom9", "last"}}));
    EXPECT_EQ(info.outbound, 1) << "any nonzero OUTBOUND is 1";
    EXPECT_EQ(info.callId, 17);
    EXPECT_EQ(info.callStates, "RINGING");
    EXPECT_EQ(info.callState, 2);
    EXPECT_EQ(info.callFeatures, 0x100);
    EXPECT_EQ(info.lineId, 3);
    EXPECT_EQ(info.lineNumber, "201");
    EXPECT_EQ(info.userDisplayName, "Op One");
    EXPECT_EQ(info.userEMail, "op@example.com");
    EXPECT_EQ(info.userName, "op1");
    EXPECT_EQ(info.userPhoneNumber, "201");
    EXPECT_EQ(info.userPhoneSecondary, "202");
    EXPECT_EQ(info.localNumber, std::string(41, '4')) << "LOCALNR is cut to 41";
    EXPECT_EQ(info.redirectingNumber, "0301234");
    EXPECT_EQ(info.callUnanswered, 1);
    const ERemoteContactData &c = info.remoteContact;
    EXPECT_EQ(c[ERemoteContactData::CurrentNumberSC], "+49 30 1234");
    EXPECT_EQ(c[ERemoteContactData::Company], "M\xFCller & <Co>");
    EXPECT_EQ(c[ERemoteContactData::Notes], "50% off; a+b");
    EXPECT_EQ(c[ERemoteContactData::Custom9], "last");
    // DisplayName is not sent, so it is filled from the Company value.
    EXPECT_EQ(c[ERemoteContactData::DisplayName], "M\xFCller & <Co>") << "completed from Company";
}

TEST(ECtiCallInfo, AbsentFieldsAndContact)
{
    // With no fields, every number reads 0 and every text reads empty, the contact's fields
    // included.
    const ECtiCallInfo info = Read("");
    EXPECT_EQ(info.callId, 0);
    EXPECT_EQ(info.outbound, 0);
    EXPECT_EQ(info.localNumber, "");
    for (int f = 0; f < ERemoteContactData::FieldCount; ++f)
        EXPECT_EQ(info.remoteContact[ERemoteContactData::Field(f)], "") << f;
    EXPECT_FALSE(info.remoteContact.HasName());
}

// name labels the parameterised row. The next four fields are the contact as sent, and expected is
// the DisplayName after reading.
struct NameCase {
    const char *name;
    const char *display, *first, *last, *company;
    const char *expected;
};

class DisplayName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayName, IsCompleted)
{
    const NameCase &n = GetParam();
    const ECtiCallInfo info = Read(Contact({{"DisplayName", n.display}, {"FirstName", n.first},
                                            {"LastName", n.last}, {"Company", n.company}}));
    EXPECT_EQ(info.remoteContact[ERemoteContactData::DisplayName], n.expected);
    EXPECT_TRUE(info.remoteContact.HasName());
}

// Taken together, the rows give this order: a sent DisplayName is kept; otherwise first and last
// name are joined with one space; otherwise whichever of them is present is used; otherwise
// Company.
const NameCase kNames[] = {
    {"first-and-last", "", "Anna", "Berg", "Firma", "Anna Berg"},
    {"last-alone", "", "", "Berg", "Firma", "Berg"},
    {"first-alone", "", "Anna", "", "Firma", "Anna"},
    {"company-alone", "", "", "", "Firma", "Firma"},
    {"display-kept", "Frau Berg", "Anna", "Berg", "", "Frau Berg"},
};

INSTANTIATE_TEST_SUITE_P(Cases, DisplayName, ::testing::ValuesIn(kNames), RowName());

TEST(ECtiLineProps, ReadsRecordFields)
{
    ETagMessage e;
    // Read is called on the message directly, with no CTICMD wrapper or extract step. The fields
    // show %20 decoding to a space, a 120-character LINENAME cut to 99, and 0x00000002 reading as
    // 2.
    e.AppendText("<EVENT>LNLINEPROPSCHANGED</EVENT><LINEID>0x00000002</LINEID>"
                 "<USERONLINESTATE>1</USERONLINESTATE><LINEOUTOFSERVICE>0</LINEOUTOFSERVICE>"
                 "<ACCESSRIGHTS>0x48</ACCESSRIGHTS><LINEUSERNAME>op%20one</LINEUSERNAME>"
                 "<LINENAME>" + std::string(120, 'n') + "</LINENAME><LINEPHONENUMBER>201</LINEPHONENUMBER>"
                 "<FWDPBXSTATE>3</FWDPBXSTATE><FWDPBXNUMBER>0301</FWDPBXNUMBER><LOCATIONID>B</LOCATIONID>");
    ECtiLineProps p;
    p.Read(e);
    EXPECT_EQ(p.lineId, 2);
    EXPECT_EQ(p.userOnlineState, 1);
    EXPECT_EQ(p.accessRights, 0x48);
    EXPECT_EQ(p.lineUserName, "op one");
    EXPECT_EQ(p.lineName, std::string(99, 'n'));
    EXPECT_EQ(p.linePhoneNumber, "201");
    EXPECT_EQ(p.fwdPbxState, 3);
    EXPECT_EQ(p.fwdPbxNumber, "0301");
    EXPECT_EQ(p.locationId, "B");

    ECtiUserProps u;
    ETagMessage ue;
    // 0x0000000F reads as 15 and a decimal 6 stays 6.
    ue.AppendText("<USERRIGHTS>0x0000000F</USERRIGHTS><USERFEATURES>6</USERFEATURES>");
    u.Read(ue);
    EXPECT_EQ(u.userRights, 15);
    EXPECT_EQ(u.userFeatures, 6);
}

} // namespace
