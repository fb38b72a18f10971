// Creating objects by class id and ProgID through the machine hive and dlopen.
#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "platform/com/TrustedFile.h"
#include "tests/platform/com/Greeter.h"
#include "tests/support/StderrCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::Hive;
using platform::Registry;

namespace {

// Both hives are pointed, through environment variables, at files in a fresh temporary folder, so
// registrations made by one test never reach another.
class ComLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("ARDENA_MACHINE_HIVE", QFile::encodeName(dir.filePath("machine.reg")));
        qputenv("ARDENA_USER_HIVE", QFile::encodeName(dir.filePath("user.reg")));
    }
    // Registers CLSID_Greeter in one hive: its in-process server path as the default value, the
    // versioned ProgID Test.Greeter.1 naming the class, and Test.Greeter naming Test.Greeter.1
    // through CurVer; a second call overwrites the path.
    void registerAt(Hive hive, const QString &path)
    {
        const QString cls = "Software\\Classes\\CLSID\\" + com::guidToString(CLSID_Greeter);
        Registry::writeString(hive, cls + "\\InprocServer32", QString(), path);
        Registry::writeString(hive, "Software\\Classes\\Test.Greeter.1\\CLSID", QString(),
                              com::guidToString(CLSID_Greeter));
        Registry::writeString(hive, "Software\\Classes\\Test.Greeter\\CurVer", QString(), "Test.Greeter.1");
    }
    QTemporaryDir dir;
};

TEST_F(ComLoader, CreatesByClassIdAndByProgIdThroughCurVer)
{
    registerAt(Hive::Machine, QStringLiteral(COMTEST_SERVER));
    IGreeter *g = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IGreeter,
                               reinterpret_cast<void **>(&g)),
              S_OK);
    LONG sum = 0;
    EXPECT_EQ(g->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);
    // The object comes from the library, not from this program's own copy.
    EXPECT_EQ(Greeter::alive, 0);
    g->Release();

    IDispatch *d = nullptr;
    // The lower-case name still resolves: the ProgID lookup ignores case and follows CurVer to
    // Test.Greeter.1 and then to the class id.
    ASSERT_EQ(com::createByProgId("test.greeter", IID_IDispatch, reinterpret_cast<void **>(&d)), S_OK);
    d->Release();
    IUnknown *u = nullptr;
    // A non-null outer object asks for aggregation, which this class refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, d, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&u)),
              CLASS_E_NOAGGREGATION);
    CLSID id;
    // An unregistered ProgID gives CO_E_CLASSSTRING rather than a class id.
    EXPECT_EQ(CLSIDFromProgID(u"No.Such", &id), CO_E_CLASSSTRING);
}

// The library is loaded once; every later activation checks it again and
// keeps none of the descriptors it opened for that.
TEST_F(ComLoader, ActivatingAgainKeepsNoDescriptorOpen)
{
    registerAt(Hive::Machine, QStringLiteral(COMTEST_SERVER));
    const auto activate = [] {
        IUnknown *u = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void **>(&u)),
                  S_OK);
        u->Release();
    };
    // The first activation loads the library before counting, so descriptors belonging to the
    // loaded library are in the baseline and only leaks from each activation would change the
    // count.
    activate();
    const qsizetype before = QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    for (int i = 0; i < 20; ++i)
        activate();
    // Twenty more activations must leave /proc/self/fd with the same number of entries.
    EXPECT_EQ(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), before);
}

TEST_F(ComLoader, LoadsOnlyAbsolutePathsFromTheMachineHive)
{
    IUnknown *u = nullptr;
    // A registration in the user hive alone is not seen, so the class counts as not registered.
    registerAt(Hive::User, QStringLiteral(COMTEST_SERVER));
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              REGDB_E_CLASSNOTREG);
    // A bare library name is not searched for; like a missing absolute file, it gives
    // CO_E_DLLNOTFOUND.
    registerAt(Hive::Machine, QStringLiteral("libcomtest_server.so"));
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              CO_E_DLLNOTFOUND);
    registerAt(Hive::Machine, dir.filePath("missing.so"));
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              CO_E_DLLNOTFOUND);
    // None of the three failed calls wrote an object to u.
    EXPECT_EQ(u, nullptr);
}

TEST_F(ComLoader, LibraryAndProgramShareTheThreadsErrorObject)
{
    registerAt(Hive::Machine, QStringLiteral(COMTEST_SERVER));
    IUnknown *u = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              S_OK);
    u->Release();
    // RTLD_NOLOAD returns a handle only for a library already loaded, so this also shows the
    // activation loaded COMTEST_SERVER; the dlclose below drops just this extra reference.
    void *lib = dlopen(COMTEST_SERVER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto setError = reinterpret_cast<void (*)(const char16_t *)>(dlsym(lib, "GreeterSetError"));
    ASSERT_NE(setError, nullptr);
    setError(u"from the library");
    IErrorInfo *info = nullptr;
    // The program's GetErrorInfo returns what the library's code set, so both sides use one error
    // slot for the thread.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    com::Bstr text;
    info->GetDescription(text.out());
    EXPECT_EQ(text.text(), "from the library");
    info->Release();
    dlclose(lib);
}

using testsupport::StderrCapture;

// Whoever can write the hive or the library decides what runs in every
// user's programs: such a class counts as not registered.
TEST_F(ComLoader, RefusesAHiveOrLibraryAnotherUserCouldWrite)
{
    const bool root = geteuid() == 0;
    enum Target { Library, Hive, LibraryFolder, HiveFolder };
    struct Row {
        const char *name;
        Target target;   // what the change is made to
        mode_t mode;     // 0: leave the mode
        uid_t owner;     // chown to this user (root only); 0: leave the owner
        const char *reason;
        // A null reason means the activation must succeed with nothing on stderr; otherwise the
        // reason is the tail of the single refusal line.
        bool versionLink = false; // registered through a link "serverN.so" -> "serverN.so.1"
    } rows[] = {
        {"library-writable-by-others", Library, 0757, 0, "is writable by others (mode 0757)"},
        {"library-writable-by-group", Library, 0775, 0, "is writable by its group (mode 0775)"},
        {"library-of-another-user", Library, 0, 65534, "is owned by "},
        {"hive-writable-by-others", Hive, 0666, 0, "is writable by others (mode 0666)"},
        {"hive-of-another-user", Hive, 0, 65534, "is owned by "},
        {"library-folder-writable-by-others", LibraryFolder, 0777, 0, "which is writable by others (mode 0777)"},
        {"library-folder-writable-by-group", LibraryFolder, 0770, 0, "which is writable by its group (mode 0770)"},
        {"library-folder-of-another-user", LibraryFolder, 0, 65534, "which is owned by "},
        {"hive-folder-writable-by-others", HiveFolder, 0777, 0, "which is writable by others (mode 0777)"},
        {"sticky-folder-of-root", LibraryFolder, 01777, 0, nullptr},
        {"through-a-version-link", Library, 0755, 0, nullptr, true},
        {"both-as-shipped", Library, 0755, 0, nullptr},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if ((row.owner || row.mode & S_ISVTX) && !root)
            continue; // only root can give a file away, or own a sticky folder as root
        // A copy per row, in a folder of its own: a library once loaded stays loaded.
        const QString folder = dir.filePath(QString("lib%1").arg(++n));
        // The folder is owner-only, so each row starts out trusted and only the row's own change
        // can make it untrusted.
        ASSERT_TRUE(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString library = folder + QString("/server%1.so").arg(n);
        // For the version-link row the copy is named with a ".1" suffix and the registered name
        // becomes a relative link to it; the hive always names the unsuffixed path.
        const QString file = row.versionLink ? library + ".1" : library;
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMTEST_SERVER), file));
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0755), 0);
        if (row.versionLink) {
            ASSERT_TRUE(QFile::link(QFileInfo(file).fileName(), library));
        }
        registerAt(Hive::Machine, library);
        const QString hive = Registry::hivePath(Hive::Machine);
        // Indexed by Target in declaration order; the hive folder is the fixture's temporary
        // folder, where the hive file lives.
        const QString targets[] = {library, hive, folder, dir.path()};
        const QString target = targets[row.target];
        if (row.mode) {
            ASSERT_EQ(chmod(QFile::encodeName(target).constData(), row.mode), 0);
        }
        if (row.owner) {
            ASSERT_EQ(chown(QFile::encodeName(target).constData(), row.owner, row.owner), 0);
        }

        IUnknown *u = nullptr;
        // stderr is captured around the activation alone, so the refusal text can be compared
        // exactly.
        StderrCapture err;
        const HRESULT hr =
            CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&u));
        const std::string text = err.Take();
        if (!row.reason) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(text, "");
            if (u)
                u->Release();
        } else {
            EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
            EXPECT_EQ(u, nullptr);
            const bool inFolder = row.target == LibraryFolder || row.target == HiveFolder;
            const QString named = row.target == Hive || row.target == HiveFolder ? hive : library;
            // The expected prefix is the library or hive path, then for folder rows "is in" and
            // that folder, then the reason; for hive-folder-writable-by-others it is the hive
            // path, "is in" the temporary folder, then "which is writable by others (mode 0777)".
            const std::string line = "Class activation refused: " + named.toStdString() + " " +
                                     (inFolder ? "is in " + target.toStdString() + ", " : std::string()) + row.reason;
            EXPECT_EQ(text.rfind(line, 0), 0u) << text;
            // Each refusal prints exactly one line.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            // For owner rows the line must go on to name the allowed owners, containing ", neither
            // root nor ".
            EXPECT_TRUE(!row.owner || text.find(", neither root nor ") != std::string::npos) << text;
        }
        // A refused library must not have been loaded at all, and a trusted one must be.
        EXPECT_EQ(dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD) != nullptr, !row.reason)
            << "loaded only when trusted";
        // The hive-folder row opened the temporary folder to everyone; mode 0700 makes it trusted
        // again before the next row.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
        QFile::remove(hive); // the next row writes a fresh one
    }
}

// A library swapped for another between its checks and its loading is
// refused: what is loaded is exactly the file that was checked.
TEST_F(ComLoader, RefusesALibrarySwappedWhileItWasChecked)
{
    // Statics, because the hook lambda captures nothing: it reaches the swap source and records
    // the checked path through these.
    static QString swapIn, checked;
    const QString library = dir.filePath("server.so");
    swapIn = dir.filePath("other.so");
    for (const QString &file : {library, swapIn}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMTEST_SERVER), file));
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0755), 0);
    }
    registerAt(Hive::Machine, library);
    // For server.so the hook notes the path and then renames other.so over it, so after the check
    // that path names a different file with identical content; only the file's identity can reveal
    // the swap.
    com::setTrustCheckHook([](const QString &path) {
        if (path.endsWith("/server.so")) {
            checked = path;
            ::rename(QFile::encodeName(swapIn).constData(), QFile::encodeName(path).constData());
        }
    });
    IUnknown *u = nullptr;
    StderrCapture err;
    const HRESULT hr =
        CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&u));
    const std::string text = err.Take();
    // The hook is cleared straight after the activation, so no later activation in the process
    // swaps files.
    com::setTrustCheckHook(nullptr);
    EXPECT_EQ(checked, library);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(u, nullptr);
    // Refused with exactly this line, and the swapped-in file at that path was never loaded.
    EXPECT_EQ(text, "Class activation refused: " + library.toStdString() + " is no longer the file that was checked\n");
    EXPECT_EQ(dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace
