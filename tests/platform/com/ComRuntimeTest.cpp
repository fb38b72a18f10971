// The COM runtime: GUIDs, BSTRs, VARIANT conversions, late binding, error info, connection points.
#include "platform/com/Bstr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "tests/platform/com/Greeter.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

namespace {

// Writing gives upper-case hex in braces; reading also accepts lower case without braces and
// rejects empty text, braces alone, a last group one digit short, a plus in place of a dash and
// the non-hex letter G.
TEST(Guid, TextRoundTripAndMalformed)
{
    EXPECT_EQ(com::guidToString(CLSID_Greeter), "{6B1F5E10-1D2C-4E5F-9011-223344556677}");
    EXPECT_EQ(com::guidFromString("6b1f5e10-1d2c-4e5f-9011-223344556677"), CLSID_Greeter);
    EXPECT_EQ(com::guidFromString("{6B1F5E10-1D2C-4E5F-9011-223344556677}"), CLSID_Greeter);
    for (const char *bad : {"", "{}", "{6B1F5E10-1D2C-4E5F-9011-22334455667}", "{6B1F5E10-1D2C-4E5F-9011+223344556677}",
                            "{6B1F5E10-1D2C-4E5F-9011-22334455667G}"})
        EXPECT_FALSE(com::guidFromString(bad)) << bad;
}

TEST(Bstr, LengthPrefixEmbeddedNulAndAnsi)
{
    const char16_t text[] = {u'a', 0, u'b'};
    // The length is stored in front, so the NUL among the three characters survives, and a
    // terminating NUL still follows at index 3.
    BSTR b = SysAllocStringLen(text, 3);
    EXPECT_EQ(SysStringLen(b), 3u);
    EXPECT_EQ(b[3], 0);
    SysFreeString(b);
    // A null BSTR counts as the empty string, of length 0.
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    // ANSI text converts byte by byte both ways: the expected string shows each byte's character,
    // and the byte shown as U+0081 comes back unchanged on the way back to ANSI.
    BSTR euro = com::bstrFromAnsi("\x80 \xE4 \x81");
    EXPECT_EQ(com::qstringFromBstr(euro), QString::fromUtf8("€ ä \u0081"));
    EXPECT_EQ(com::bstrToAnsi(euro), "\x80 \xE4 \x81");
    SysFreeString(euro);
    // A character with no ANSI byte becomes "?".
    EXPECT_EQ(com::qstringToAnsi(QString::fromUtf8("Ωx")), "?x");
}

VARIANT makeI2(std::int16_t v)
{
    VARIANT x;
    // VariantInit first, so every field besides vt and iVal starts cleared.
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}

TEST(Variant, ChangeTypeToLongAndText)
{
    com::Bstr twelve(QStringLiteral("12")), word(QStringLiteral("line")), big(QStringLiteral("99999999999"));
    // A separate pointer variable lets src[2] refer to the string by reference while twelve still
    // owns it.
    BSTR ref = twelve.get();
    VARIANT src[5];
    for (auto &v : src)
        VariantInit(&v);
    src[0] = makeI2(-3);
    src[1].vt = VT_BSTR, src[1].bstrVal = twelve.get();
    src[2].vt = VT_BSTR | VT_BYREF, src[2].pbstrVal = &ref;
    src[3].vt = VT_R8, src[3].dblVal = 2.6;
    src[4].vt = VT_BSTR, src[4].bstrVal = word.get();
    // In source order: -3 from the short, 12 from text directly and through the reference, and 3
    // from 2.6, which is rounded rather than truncated.
    const LONG expect[] = {-3, 12, 12, 3};
    for (int i = 0; i < 4; ++i) {
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &src[i], 0, VT_I4), S_OK) << i;
        EXPECT_EQ(out.vt, VT_I4);
        EXPECT_EQ(out.lVal, expect[i]) << i;
    }
    VARIANT out;
    VariantInit(&out);
    // Text that is not a number is a type mismatch, while "99999999999", above the VT_I4 maximum
    // of 2147483647, is an overflow.
    EXPECT_EQ(VariantChangeType(&out, &src[4], 0, VT_I4), DISP_E_TYPEMISMATCH);
    src[4].bstrVal = big.get();
    EXPECT_EQ(VariantChangeType(&out, &src[4], 0, VT_I4), DISP_E_OVERFLOW);
    // Not a number, or too large for any integer: an overflow for each integer type.
    com::Bstr nanText(QStringLiteral("nan"));
    VARIANT notNumbers[4];
    for (auto &v : notNumbers)
        v = makeI2(0);
    notNumbers[0].vt = VT_R8, notNumbers[0].dblVal = std::numeric_limits<double>::quiet_NaN();
    notNumbers[1].vt = VT_R4, notNumbers[1].fltVal = -std::numeric_limits<float>::quiet_NaN();
    notNumbers[2].vt = VT_R8, notNumbers[2].dblVal = -std::numeric_limits<double>::infinity();
    notNumbers[3].vt = VT_BSTR, notNumbers[3].bstrVal = nanText.get();
    // Here NaN becomes an overflow for integer targets, whereas the next test expects a type
    // mismatch when a NaN double is turned into text.
    for (const VARIANT &v : notNumbers)
        for (VARTYPE to : {VT_I4, VT_I2, VT_UI4})
            EXPECT_EQ(VariantChangeType(&out, &v, 0, to), DISP_E_OVERFLOW) << v.vt << " to " << to;
    // The short becomes "-3"; VariantClear frees that BSTR and leaves out as VT_EMPTY.
    ASSERT_EQ(VariantChangeType(&out, &src[0], 0, VT_BSTR), S_OK);
    EXPECT_EQ(com::qstringFromBstr(out.bstrVal), "-3");
    VariantClear(&out);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

// Every number becomes the text of its exact value, or is refused: never a
// text that reads back as another number.
TEST(Variant, NumbersBecomeTheTextOfTheirExactValueOrAreRefused)
{
    auto r8 = [](double d) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8, v.dblVal = d;
        return v;
    };
    auto r4 = [](float f) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R4, v.fltVal = f;
        return v;
    };
    auto i8 = [](std::int64_t n) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I8, v.llVal = n;
        return v;
    };
    VARIANT ui8Max;
    VariantInit(&ui8Max);
    ui8Max.vt = VT_UI8, ui8Max.ullVal = std::numeric_limits<std::uint64_t>::max();
    double referenced = 4930123456.0;
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_R8 | VT_BYREF, byRef.byref = &referenced;
    // Whole doubles print without an exponent up to 9007199254740991, which is 2^53 - 1, the last
    // point where every whole double is exact; 2^53 and beyond are refused. Small fractions use E
    // notation, such as "1.5E-07", and -0.0 prints as "0".
    struct Row {
        const char *name;
        VARIANT value;
        HRESULT result;
        const char *text;
    } rows[] = {
        {"double-phone-number", r8(4930123456.0), S_OK, "4930123456"},
        {"double-seven-digits", r8(1234567.0), S_OK, "1234567"},
        {"double-fifteen-digits", r8(123456789012345.0), S_OK, "123456789012345"},
        {"double-largest-exact", r8(9007199254740991.0), S_OK, "9007199254740991"},
        {"double-negative", r8(-42.0), S_OK, "-42"},
        {"double-negative-zero", r8(-0.0), S_OK, "0"},
        {"double-half", r8(0.5), S_OK, "0.5"},
        {"double-tenth", r8(0.1), S_OK, "0.1"},
        {"double-tiny", r8(1.5e-7), S_OK, "1.5E-07"},
        {"double-beyond-exact", r8(9007199254740992.0), DISP_E_OVERFLOW, nullptr},
        {"double-huge", r8(1e300), DISP_E_OVERFLOW, nullptr},
        {"double-infinity", r8(std::numeric_limits<double>::infinity()), DISP_E_OVERFLOW, nullptr},
        {"double-nan", r8(std::numeric_limits<double>::quiet_NaN()), DISP_E_TYPEMISMATCH, nullptr},
        {"double-by-reference", byRef, S_OK, "4930123456"},
        {"float-seven-digits", r4(1234567.0f), S_OK, "1234567"},
        {"float-quarter", r4(0.25f), S_OK, "0.25"},
        {"float-phone-number", r4(4930123456.0f), DISP_E_OVERFLOW, nullptr},
        {"int64-min", i8(std::numeric_limits<std::int64_t>::min()), S_OK, "-9223372036854775808"},
        {"int64-max", i8(std::numeric_limits<std::int64_t>::max()), S_OK, "9223372036854775807"},
        {"uint64-max", ui8Max, S_OK, "18446744073709551615"},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.name);
        VARIANT out;
        VariantInit(&out);
        // ASSERT stops at the first row with a wrong code; a refused conversion must leave out as
        // VT_EMPTY.
        ASSERT_EQ(VariantChangeType(&out, &row.value, 0, VT_BSTR), row.result);
        if (row.text) {
            EXPECT_EQ(out.vt, VT_BSTR);
            EXPECT_EQ(com::qstringFromBstr(out.bstrVal), QString::fromLatin1(row.text));
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY);
        }
        VariantClear(&out);
    }
}

// A reference to nothing, or a reference to a VARIANT that is itself such a
// reference (even to itself), is refused rather than followed for ever.
TEST(Variant, ReferencesThatLeadNowhereAreRefused)
{
    VARIANT self, chain, target, nowhere, out;
    for (VARIANT *v : {&self, &chain, &target, &nowhere, &out})
        VariantInit(v);
    // self refers to itself and chain refers to self, so following either never reaches a value.
    self.vt = VT_VARIANT | VT_BYREF, self.pvarVal = &self;
    chain.vt = VT_VARIANT | VT_BYREF, chain.pvarVal = &self;
    nowhere.vt = VT_I4 | VT_BYREF, nowhere.byref = nullptr;
    for (VARIANT *v : {&self, &chain, &nowhere})
        for (VARTYPE to : {VT_I4, VT_BSTR})
            EXPECT_EQ(VariantChangeType(&out, v, 0, to), E_INVALIDARG) << v->vt << " to " << to;
    // A null pointer is refused whether the reference claims an I4 or a VARIANT.
    nowhere.vt = VT_VARIANT | VT_BYREF;
    EXPECT_EQ(VariantChangeType(&out, &nowhere, 0, VT_I4), E_INVALIDARG);
    // One reference to a plain value is followed as before.
    target = makeI2(7);
    // chain now leads to a plain short in one step, which converts normally to 7.
    chain.pvarVal = &target;
    ASSERT_EQ(VariantChangeType(&out, &chain, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 7);
}

// Calls a member by name, as late-binding clients do.
HRESULT callByName(IDispatch *obj, const char16_t *name, std::vector<VARIANT> args, VARIANT *result,
                   EXCEPINFO *excep = nullptr)
{
    // Looks the DISPID up by name, then invokes it as a method or property get. DISPPARAMS stores
    // arguments last first, so the list is reversed: {40, 2} goes in as {2, 40}. No named
    // arguments are passed.
    DISPID id = 0;
    auto *n = const_cast<OLECHAR *>(name);
    HRESULT hr = obj->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), nullptr, std::uint32_t(reversed.size()), 0};
    return obj->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result,
                       excep, nullptr);
}

VARIANT longArg(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

TEST(DispatchTable, NamesIgnoreCaseAndArgumentsKeepTheirOrder)
{
    IGreeter *g = nullptr;
    ASSERT_EQ(Greeter::create(IID_IGreeter, reinterpret_cast<void **>(&g)), S_OK);
    VARIANT r;
    VariantInit(&r);
    // "aDD" matches Add in any case; the I2 argument is accepted where a long is taken, and the
    // sum comes back as VT_I4 42.
    ASSERT_EQ(callByName(g, u"aDD", {longArg(40), makeI2(2)}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 42);
    com::Bstr who(QStringLiteral("Ann"));
    VARIANT name;
    name.vt = VT_BSTR, name.bstrVal = who.get();
    ASSERT_EQ(callByName(g, u"HELLO", {name}, &r), S_OK);
    EXPECT_EQ(com::qstringFromBstr(r.bstrVal), "Hello Ann");
    VariantClear(&r);
    // self returns the same object as an IDispatch; VariantClear releases the reference the result
    // holds.
    ASSERT_EQ(callByName(g, u"self", {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_DISPATCH);
    EXPECT_EQ(r.pdispVal, static_cast<IDispatch *>(g));
    VariantClear(&r);

    // Failures: an unknown name, one argument too few, text that is not a number, and direct
    // Invoke calls with ids 99 and 5.
    EXPECT_EQ(callByName(g, u"Nope", {}, &r), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(callByName(g, u"Add", {longArg(1)}, &r), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(callByName(g, u"Add", {longArg(1), name}, &r), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(g->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, nullptr, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(g->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, nullptr, &r, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
    g->Release();
    // Releasing the only reference destroys the object, leaving no Greeter alive.
    EXPECT_EQ(Greeter::alive, 0);
}

TEST(ErrorInfo, FailuresCarryTextPerThreadAndTextlessOnesClearIt)
{
    IGreeter *g = nullptr;
    ASSERT_EQ(Greeter::create(IID_IGreeter, reinterpret_cast<void **>(&g)), S_OK);
    // Fail returns the code it is given and stores error info on the calling thread.
    EXPECT_EQ(g->Fail(MakeHr(0x80040005)), MakeHr(0x80040005));
    // A fresh thread finds nothing, so error info is kept per thread.
    std::thread([] {
        IErrorInfo *other = nullptr;
        EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE);
    }).join();
    IErrorInfo *info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    com::Bstr text, source;
    info->GetDescription(text.out());
    info->GetSource(source.out());
    GUID guid;
    info->GetGUID(&guid);
    // The description is "Failed" followed by the code as a signed int, and the GUID is the
    // Greeter's class id.
    EXPECT_EQ(text.text(), QString::asprintf("Failed %d", int(0x80040005)));
    EXPECT_EQ(guid, CLSID_Greeter);
    info->Release();
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE); // handed over once

    // Fail(0) after Fail(7) leaves nothing to fetch, so what Fail(7) may have set does not
    // survive.
    g->Fail(7);
    g->Fail(0);
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);

    // Through Invoke the text lands in EXCEPINFO.
    VARIANT r;
    // Zero-initialised, so the three BSTRs freed below are null unless Invoke filled them.
    EXCEPINFO ex{};
    // With an EXCEPINFO the failure becomes DISP_E_EXCEPTION and its code and text move into it;
    // the caller owns and frees its strings.
    EXPECT_EQ(callByName(g, u"fail", {longArg(-9)}, &r, &ex), DISP_E_EXCEPTION);
    EXPECT_EQ(ex.scode, -9);
    EXPECT_EQ(com::qstringFromBstr(ex.bstrDescription), "Failed -9");
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrHelpFile);
    // Without an EXCEPINFO the member's own code, -9, comes back directly.
    EXPECT_EQ(callByName(g, u"fail", {longArg(-9)}, &r), -9);
    g->Release();
}

// Records the events it receives; on request it leaves the connection point during one.
class Sink final : public IDispatch {
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        // The events interface is offered only while events is true, which is how Advise refuses
        // the wrong sink.
        if (iid == IID_IUnknown || iid == IID_IDispatch || (iid == DIID_GreeterEvents && events)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Only counts: sinks live on the stack and are never deleted; refs starts at 1 for that owner,
    // so anything above 1 is a reference held elsewhere.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT GetTypeInfoCount(std::uint32_t *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *p, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override
    {
        // Records the event's DISPID and first argument as "id:text".
        seen.push_back(QString::number(id) + ":" + com::qstringFromBstr(p->rgvarg[0].bstrVal));
        // When asked, it unadvises another connection during the event, to test removal in the
        // middle of firing.
        if (leave)
            leave->Unadvise(leaveCookie);
        return S_OK;
    }

    bool events = true;
    ULONG refs = 1;
    QStringList seen;
    IConnectionPoint *leave = nullptr;
    std::uint32_t leaveCookie = 0;
};

TEST(ConnectionPoint, AdviseFireInPositionOrderAndUnadvise)
{
    IGreeter *g = nullptr;
    ASSERT_EQ(Greeter::create(IID_IGreeter, reinterpret_cast<void **>(&g)), S_OK);
    IConnectionPointContainer *cpc = nullptr;
    ASSERT_EQ(g->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&cpc)), S_OK);
    IConnectionPoint *cp = nullptr;
    // The object has a connection point only for its event interface; IID_IDispatch finds none.
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IDispatch, &cp), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(DIID_GreeterEvents, &cp), S_OK);
    IID iid;
    cp->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID_GreeterEvents);

    Sink a, b, c, wrong;
    wrong.events = false;
    std::uint32_t ca = 0, cb = 0, cc = 0, cw = 0;
    EXPECT_EQ(cp->Advise(&wrong, &cw), CONNECT_E_CANNOTCONNECT);
    ASSERT_EQ(cp->Advise(&a, &ca), S_OK);
    ASSERT_EQ(cp->Advise(&b, &cb), S_OK);
    // Advise took one reference to a.
    EXPECT_EQ(a.refs, 2u);
    EXPECT_EQ(cp->Unadvise(ca), S_OK);
    // A removed cookie and an unknown one both give CONNECT_E_NOCONNECTION.
    EXPECT_EQ(cp->Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cp->Unadvise(77), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cp->Advise(&c, &cc), S_OK);
    EXPECT_EQ(cc, ca); // the emptied position is taken first

    // c sits before b; it disconnects b during the event, so b is not called.
    c.leave = cp, c.leaveCookie = cb;
    com::Bstr t(QStringLiteral("x"));
    g->Ping(t.get());
    // c received one event; b, disconnected while it was being fired, received none.
    EXPECT_EQ(c.seen, QStringList{"7:x"});
    EXPECT_TRUE(b.seen.isEmpty());
    c.leave = nullptr;
    g->Ping(t.get());
    // With c no longer leaving, a second Ping reaches c again.
    EXPECT_EQ(c.seen.size(), 2);

    IEnumConnections *en = nullptr;
    ASSERT_EQ(cp->EnumConnections(&en), S_OK);
    CONNECTDATA cd[3];
    ULONG got = 0;
    // Asked for three, the enumerator returns the single remaining connection together with
    // S_FALSE.
    EXPECT_EQ(en->Next(3, cd, &got), S_FALSE);
    ASSERT_EQ(got, 1u);
    EXPECT_EQ(cd[0].pUnk, &c);
    EXPECT_EQ(cd[0].dwCookie, cc);
    // The enumerator handed out a reference to the sink, released here.
    cd[0].pUnk->Release();
    en->Release();
    cp->Release();
    cpc->Release();
    g->Release();
    // Both counts back at 1 show every reference the connection point took has been returned.
    EXPECT_EQ(b.refs, 1u);
    EXPECT_EQ(c.refs, 1u); // the object released its sinks
    EXPECT_EQ(Greeter::alive, 0);
}

} // namespace
