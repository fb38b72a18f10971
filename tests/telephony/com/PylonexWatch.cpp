// pylonex-watch: creates Application by ProgID, connects, opens every line and prints every event.
//
//   pylonex-watch [--register] [--seconds N] host port [user password]
//
// --register first registers libPylonex.so from beside this program (machine
// hive of the registry stand-in, see ARDENA_MACHINE_HIVE). Without --seconds
// it runs until interrupted.
#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/ErrorInfo.h"
#include "telephony/com/PylonexInterfaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>

namespace {

// Indexed directly by the event's DISPID: entry 0 is only a placeholder, so id 1 reads OnCallBusy
// and id 13 reads OnDisconnect. Invoke prints any id outside 1..13 as a number, so a name added
// here also needs that bound raised.
const char *const kEventNames[] = {"",
                                   "OnCallBusy",
                                   "OnCallConnected",
                                   "OnCallDestroyed",
                                   "OnCallDialing",
                                   "OnCallDisconnected",
                                   "OnCallHold",
                                   "OnCallOffering",
                                   "OnCallRingback",
                                   "OnRemotePartyChanged",
                                   "OnNewUserMessage",
                                   "OnCallConferenced",
                                   "OnReconnect",
                                   "OnDisconnect"};

// Reads one string property through a pointer to an ICall getter, so the four text fields in
// Invoke share one call site. The getter's HRESULT is ignored, and the result is whatever the Bstr
// holds afterwards.
QString text(HRESULT (ICall::*getter)(BSTR *), ICall *call)
{
    com::Bstr value;
    (call->*getter)(value.out());
    return value.text();
}

// Prints each event with its call's fields.
class PrintingSink final : public IDispatch {
public:
    // The sink has only one vtable, so it answers IUnknown, IDispatch and the events dispinterface
    // with the same pointer. Any other IID clears *out and fails.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__IApplicationEvents) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The sink lives on main's stack and is never deleted through Release, so both counts are
    // fixed values. main must keep it alive until Unadvise.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    // Events arrive by DISPID only, so the type-information and name-lookup methods are not
    // needed.
    HRESULT GetTypeInfoCount(std::uint32_t *) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR **, std::uint32_t, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID id, REFIID, LCID, std::uint16_t, DISPPARAMS *params, VARIANT *, EXCEPINFO *,
                   std::uint32_t *) override
    {
        // An id between 1 and 13 prints its name, so 7 prints OnCallOffering, while 42 prints
        // "42".
        QString line = id > 0 && id <= 13 ? kEventNames[id] : QString::number(id);
        ICall *call = nullptr;
        // Only an event whose single argument is a non-null IDispatch is probed for ICall. Any
        // other event prints its name alone.
        if (params && params->cArgs == 1 && params->rgvarg[0].vt == VT_DISPATCH && params->rgvarg[0].pdispVal)
            params->rgvarg[0].pdispVal->QueryInterface(IID_ICall, reinterpret_cast<void **>(&call));
        if (call) {
            LONG callId = 0, outbound = 0;
            Callstate state = csNull;
            // The getters' results are not checked, so a failing one leaves 0 or csNull in the
            // printed fields.
            call->get_ID(&callId);
            call->get_State(&state);
            call->get_OutBound(&outbound);
            ILine *parent = nullptr;
            QString lineNumber;
            // If the parent line cannot be had, line= prints empty and the other fields still
            // follow.
            if (SUCCEEDED(call->get_ParentLine(&parent)) && parent) {
                com::Bstr n;
                parent->get_Number(n.out());
                lineNumber = n.text();
                parent->Release();
            }
            // The four-string arg fills %4 to %7 in one pass, and the final arg fills %8. Because
            // of this, a number or name that itself contains "%5" is not substituted again.
            line += QString(" line=%1 id=%2 state=%3 local=%4 current=%5 name=%6 redirecting=%7 outbound=%8")
                        .arg(lineNumber)
                        .arg(callId)
                        .arg(int(state))
                        .arg(text(&ICall::get_LocalNumber, call), text(&ICall::get_CurrentNumber, call),
                             text(&ICall::get_DisplayName, call), text(&ICall::get_RedirectingNumber, call))
                        .arg(outbound);
            call->Release();
        }
        // Flushed per event so each line appears at once even when stdout is a pipe.
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
        return S_OK;
    }
};

// Returns the error description left by the last failing call, or an empty QString when no error
// info is available.
QString errorText()
{
    IErrorInfo *info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return QString();
    com::Bstr d;
    info->GetDescription(d.out());
    info->Release();
    return d.text();
}

int registerLibrary(const QString &program)
{
    // The library is looked for beside the executable, not on the loader's search path.
    const QString path = QFileInfo(program).absolutePath() + "/libPylonex.so";
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here instead of during
    // registration.
    void *lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    auto reg = lib ? reinterpret_cast<HRESULT (*)()>(dlsym(lib, "DllRegisterServer")) : nullptr;
    // A missing library, a missing export and a failed registration all give the same message and
    // exit code 1.
    if (!reg || FAILED(reg())) {
        std::fprintf(stderr, "cannot register %s\n", path.toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    // Drops the program name so args holds only options and positionals.
    QStringList args = qapp.arguments().mid(1);
    // Options are recognised only at the front and in this order, so --seconds placed before
    // --register is not understood.
    if (args.value(0) == "--register") {
        args.removeFirst();
        if (registerLibrary(qapp.applicationFilePath()) != 0)
            return 1;
    }
    int seconds = 0;
    if (args.value(0) == "--seconds") {
        // A missing or non-numeric N gives 0, which means running until interrupted.
        seconds = args.value(1).toInt();
        args = args.mid(2);
    }
    // Exactly host and port, or host, port, user and password; anything else exits with 2.
    if (args.size() != 2 && args.size() != 4) {
        std::fprintf(stderr, "usage: pylonex-watch [--register] [--seconds N] host port [user password]\n");
        return 2;
    }
    IApplication *app = nullptr;
    HRESULT hr = com::createByProgId("Pylonex.Application", IID_IApplication, reinterpret_cast<void **>(&app));
    if (FAILED(hr)) {
        std::fprintf(stderr, "Pylonex.Application: 0x%08x\n", unsigned(hr));
        return 1;
    }
    // Must outlive the Unadvise at the end of main, because the connection point holds its
    // address.
    PrintingSink sink;
    IConnectionPointContainer *cpc = nullptr;
    IConnectionPoint *cp = nullptr;
    std::uint32_t cookie = 0;
    // Advised before Connect so that events raised from Connect onward reach the sink.
    app->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&cpc));
    cpc->FindConnectionPoint(DIID__IApplicationEvents, &cp);
    cp->Advise(&sink, &cookie);
    com::Bstr host(args[0]);
    // A non-numeric port becomes 0.
    app->SetServer(host.get(), args[1].toInt());
    // A login is set only when both user and password are given.
    if (args.size() == 4) {
        com::Bstr user(args[2]), password(args[3]);
        app->SetLogin(user.get(), password.get());
    }
    hr = app->Connect();
    if (FAILED(hr)) {
        std::fprintf(stderr, "Connect: 0x%08x %s\n", unsigned(hr), errorText().toUtf8().constData());
        return 1;
    }
    ILines *lines = nullptr;
    app->get_Lines(&lines);
    LONG count = 0;
    lines->get_Count(&count);
    // The collection is indexed from 1, with the index passed as a VT_I4 VARIANT.
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4, index.lVal = i;
        ILine *line = nullptr;
        // A line that cannot be fetched is skipped, not treated as fatal.
        if (FAILED(lines->get_Item(index, &line)))
            continue;
        com::Bstr number, name;
        line->get_Number(number.out());
        line->get_Name(name.out());
        // A failed Open is printed with its error text, and the loop goes on with the next line.
        hr = line->Open();
        std::printf("line %s (%s): %s\n", number.text().toUtf8().constData(), name.text().toUtf8().constData(),
                    SUCCEEDED(hr) ? "open" : errorText().toUtf8().constData());
        line->Release();
    }
    std::fflush(stdout);
    lines->Release();
    // For example, --seconds 30 quits the event loop after 30000 ms. Events are only printed while
    // exec runs.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &qapp, &QCoreApplication::quit);
    const int rc = qapp.exec();
    // Teardown goes in reverse: Unadvise first so no event reaches the sink any more, then the
    // connection point objects are released, then Dispose runs before the last Release of the
    // application.
    cp->Unadvise(cookie);
    cp->Release();
    cpc->Release();
    app->Dispose();
    app->Release();
    return rc;
}
