// CallBridge: eApp's log-on, lines and events; the log lines, status texts and balloons they give.
#include "companions/caller/CallBridge.h"

#include "companions/events/ApplicationEventSink.h"
#include "platform/Clock.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/ErrorInfo.h"
#include "telephony/com/PylonexInterfaces.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// The calling thread's error text, taken so that none is left behind.
QString TakeErrorText()
{
    IErrorInfo *info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so a stale text cannot
    // attach to a later failure; without an object the text is empty.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return QString();
    com::Bstr text;
    info->GetDescription(text.out());
    // The reference GetErrorInfo handed over is released here; the Bstr keeps the description.
    info->Release();
    return text.text();
}

// A failed member call of the library, as a program that does not handle it reports it.
[[noreturn]] void Fail(HRESULT hr)
{
    QString text = TakeErrorText();
    // An empty description falls back to a generic text, so the message never shows an empty
    // reason.
    if (text.isEmpty())
        text = QStringLiteral("Automation error");
    // Failure HRESULTs have their top bit set, so the number shown is negative.
    throw BridgeError(qint32(hr), text);
}

QString LineNumber(ILine *line)
{
    com::Bstr number;
    // A null line leaves the Bstr empty and gives an empty number instead of a call through null.
    if (line)
        line->get_Number(number.out());
    return number.text();
}

} // namespace

BridgeError::BridgeError(qint32 number, const QString &description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
{
}

// The sink's handlers capture this, so the sink must stop calling before the bridge goes; the
// destructor's Dispose unadvises it first.
CallBridge::CallBridge(const QString &programFolder, QObject *parent)
    : QObject(parent), m_programFolder(programFolder), m_sink(std::make_unique<ApplicationEventSink>(ApplicationEventSink::Handlers{
          [this](DISPID event, ICall *call) {
              // The bridge leaves dialing calls alone.
              if (event == DISPID_OnCallOffering)
                  eApp_OnCallEvent(CallEvent::Offering, call);
              else if (event == DISPID_OnCallConnected)
                  eApp_OnCallEvent(CallEvent::Connected, call);
              else if (event == DISPID_OnCallDestroyed)
                  eApp_OnCallEvent(CallEvent::Destroyed, call);
          },
          [this] { eApp_OnDisconnect(); }, [this] { eApp_OnReconnect(); }})),
      m_starter([](const QString &program, const QStringList &arguments) {
          // startDetached passes the arguments as a list, with no shell, and the child outlives
          // this local QProcess.
          QProcess desk;
          desk.setProgram(program);
          desk.setArguments(arguments);
          if (desk.startDetached())
              return QString();
          // An empty errorString gets a fallback, because an empty return would read as a
          // successful start.
          return desk.errorString().isEmpty() ? QStringLiteral("unknown error") : desk.errorString();
      })
{
}

CallBridge::~CallBridge()
{
    // Runs before the members are destroyed, so the library stops calling the sink, whose handlers
    // point at this bridge, before m_sink goes.
    Dispose();
}

QString CallBridge::DeskProgram() const
{
    // filePath joins folder and name with a separator, e.g. folder "/opt/x" gives "/opt/x/ardena".
    return QDir(m_programFolder).filePath(QStringLiteral("ardena"));
}

bool CallBridge::DeskProgramExists() const
{
    const QFileInfo desk(DeskProgram());
    // A folder of that name, or a file without execute permission, counts as missing.
    return desk.isFile() && desk.isExecutable();
}

void CallBridge::SetDeskStarter(DeskStarter starter)
{
    m_starter = std::move(starter);
}

bool CallBridge::Connect(const QString &tapiServerHost, const QString &user, const QString &password)
{
    // A second Connect first drops the earlier Application and its event link, so only one is held
    // at a time.
    Dispose();
    m_tapiServerHost = tapiServerHost;
    HRESULT hr = CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IApplication,
                                  reinterpret_cast<void **>(&m_eApp));
    // A success that still yields a null object also ends as BridgeError 429; m_eApp is cleared so
    // Dispose leaves it alone.
    if (FAILED(hr) || !m_eApp) {
        m_eApp = nullptr;
        throw BridgeError(429, QStringLiteral("ActiveX component can't create object"));
    }
    IConnectionPointContainer *container = nullptr;
    IConnectionPoint *point = nullptr;
    // Events are hooked up before Connect, so disconnect and call events reach the sink from the
    // first moment.
    if (SUCCEEDED(m_eApp->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&container)))) {
        if (SUCCEEDED(container->FindConnectionPoint(DIID__IApplicationEvents, &point))) {
            point->Advise(m_sink.get(), &m_cookie);
            point->Release();
        }
        container->Release();
    }

    com::Bstr host(tapiServerHost), name(user), pass(password);
    m_eApp->SetServer(host.get(), TapiPort);
    m_eApp->SetLogin(name.get(), pass.get());
    if (FAILED(m_eApp->Connect())) {
        // Only our own message names the failure.
        TakeErrorText();
        // False makes the caller show its own message, naming the host.
        return false;
    }
    return true;
}

void CallBridge::OpenLines()
{
    ILines *lines = nullptr;
    HRESULT hr = m_eApp->get_Lines(&lines);
    // Fail throws, so lines is never used after a failed get_Lines.
    if (FAILED(hr))
        Fail(hr);
    LONG count = 0;
    lines->get_Count(&count);
    // Items are addressed by a 1-based index in a VT_I4 VARIANT: three lines are items 1, 2 and 3;
    // a count of 0 opens nothing.
    for (LONG i = 1; i <= count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        ILine *line = nullptr;
        hr = lines->get_Item(index, &line);
        if (SUCCEEDED(hr)) {
            // Each line is released right after Open, whatever its result; the first failure stops
            // the loop, and the collection is released before Fail throws.
            hr = line->Open();
            line->Release();
        }
        if (FAILED(hr)) {
            lines->Release();
            Fail(hr);
        }
    }
    lines->Release();
}

QString CallBridge::FirstLineNumber()
{
    ILine *first = nullptr;
    const HRESULT hr = m_eApp->get_FirstLine(&first);
    // A success with no line also fails; hr is then a success code and the BridgeError carries it
    // as its number, e.g. 0 for S_OK.
    if (FAILED(hr) || !first)
        Fail(hr);
    const QString number = LineNumber(first);
    first->Release();
    return number;
}

void CallBridge::ReportConnected()
{
    // Read before anything is emitted, so a throw here leaves the status bar and the log
    // untouched.
    const QString firstLine = FirstLineNumber();
    // Panels 1 to 3 hold host, state and line; the disconnect and reconnect events later overwrite
    // only panel 2.
    emit StatusText(1, QStringLiteral(" TAPI server: ") + m_tapiServerHost);
    emit StatusText(2, QStringLiteral(" connected"));
    emit StatusText(3, QStringLiteral(" monitoring line: ") + firstLine);
    emit AppendLog(BannerLine());
    emit AppendLog(TimeStamp());
    emit AppendLog(TimeStamp() + QStringLiteral(" connected to: ") + m_tapiServerHost);
    emit AppendLog(TimeStamp() + QStringLiteral(" monitoring line: ") + firstLine);
    emit AppendLog(TimeStamp());
    // Every successful start begins with do-not-disturb off.
    m_dndMode = false;
}

void CallBridge::Dispose()
{
    if (!m_eApp)
        return;
    // Unadvise finds the connection point the same way Connect did; the cookie is reset so a later
    // Dispose does not unadvise again.
    if (m_cookie) {
        IConnectionPointContainer *container = nullptr;
        IConnectionPoint *point = nullptr;
        if (SUCCEEDED(m_eApp->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&container)))) {
            if (SUCCEEDED(container->FindConnectionPoint(DIID__IApplicationEvents, &point))) {
                point->Unadvise(m_cookie);
                point->Release();
            }
            container->Release();
        }
        m_cookie = 0;
    }
    m_eApp->Dispose();
    m_eApp->Release();
    // With m_eApp null, every later Dispose returns at once.
    m_eApp = nullptr;
}

bool CallBridge::SwitchDndMode()
{
    m_dndMode = !m_dndMode;
    return m_dndMode;
}

QString CallBridge::TimeStamp()
{
    // Zero-padded 24-hour date and time, always 19 characters.
    return Clock::current().now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString CallBridge::BannerLine()
{
    // 19 characters of timestamp, a blank and 59 asterisks make a 79-character line.
    return TimeStamp() + QLatin1Char(' ') + QString(59, QLatin1Char('*'));
}

QString CallBridge::DeskStartFailureText(const QString &program, const QString &reason)
{
    // The leading blank separates the text from the timestamp the caller puts in front.
    return QStringLiteral(" Cannot start ") + program + QStringLiteral(": ") + reason;
}

QString CallBridge::ConnectFailureText(const QString &host)
{
    return QStringLiteral("TAPI server on '") + host + QStringLiteral("' is not availible.\r\n") +
           QStringLiteral("Please check your settings!\r\n\r\n") +
           QStringLiteral("You can change the TAPI server host in Ardena II, under Configuration -> Other "
                          "settings -> TAPI server host.");
}

void CallBridge::eApp_OnCallEvent(CallEvent event, ICall *pCall)
{
    ILine *parent = nullptr;
    // Results of these reads are not checked: a failed read leaves an empty number or id 0 in the
    // log line and arguments.
    pCall->get_ParentLine(&parent);
    const QString lineNumber = LineNumber(parent);
    if (parent)
        parent->Release();
    com::Bstr local, current;
    pCall->get_LocalNumber(local.out());
    pCall->get_CurrentNumber(current.out());
    LONG id = 0;
    pCall->get_ID(&id);

    // The log line is written first and even in do-not-disturb mode; only the desk start is
    // skipped.
    emit AppendLog(TimeStamp() + CallLogText(event, lineNumber, local.text(), current.text(), id));
    if (m_dndMode)
        return;
    // The starter returns at once; an empty text means started, anything else is logged with the
    // program's path.
    const QString failure = m_starter(DeskProgram(), DeskArguments(event, local.text(), current.text(), id));
    if (!failure.isEmpty())
        emit AppendLog(TimeStamp() + DeskStartFailureText(DeskProgram(), failure));
}

void CallBridge::eApp_OnDisconnect()
{
    emit ShowBalloonTip(QStringLiteral("You will not get notified about incoming calls\r\n"
                                       "until the TAPI server is availible again!"),
                        QStringLiteral("Ardena II Caller - TAPI server disconnected!"), 2, 30000);
    // Unlike the " connected" of ReportConnected, this text has no leading blank.
    emit StatusText(2, QStringLiteral("disconnected"));
    emit AppendLog(TimeStamp() + QStringLiteral(" TAPI server disconnected!"));
}

void CallBridge::eApp_OnReconnect()
{
    emit ShowBalloonTip(QStringLiteral("Connection to TAPI server re-established!\r\n"
                                       "You will get notified about incoming calls now!"),
                        QStringLiteral("Ardena II Caller - TAPI server connected!"), 1, 30000);
    // Also without the leading blank ReportConnected gives panel 2.
    emit StatusText(2, QStringLiteral("connected"));
    emit AppendLog(TimeStamp() + QStringLiteral(" TAPI server reconnected!"));
}
