// Creating objects by class id and ProgID through the machine hive and dlopen.
#include "platform/Registry.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Guid.h"
#include "tests/platform/com/Greeter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dlfcn.h>

using platform::Hive;
using platform::Registry;

namespace {

class ComLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("ARDENA_MACHINE_HIVE", QFile::encodeName(dir.filePath("machine.reg")));
        qputenv("ARDENA_USER_HIVE", QFile::encodeName(dir.filePath("user.reg")));
    }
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
    ASSERT_EQ(com::createByProgId("test.greeter", IID_IDispatch, reinterpret_cast<void **>(&d)), S_OK);
    d->Release();
    IUnknown *u = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, d, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void **>(&u)),
              CLASS_E_NOAGGREGATION);
    CLSID id;
    EXPECT_EQ(CLSIDFromProgID(u"No.Such", &id), CO_E_CLASSSTRING);
}

TEST_F(ComLoader, LoadsOnlyAbsolutePathsFromTheMachineHive)
{
    IUnknown *u = nullptr;
    registerAt(Hive::User, QStringLiteral(COMTEST_SERVER));
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              REGDB_E_CLASSNOTREG);
    registerAt(Hive::Machine, QStringLiteral("libcomtest_server.so"));
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              CO_E_DLLNOTFOUND);
    registerAt(Hive::Machine, dir.filePath("missing.so"));
    EXPECT_EQ(CoCreateInstance(CLSID_Greeter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&u)),
              CO_E_DLLNOTFOUND);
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
    void *lib = dlopen(COMTEST_SERVER, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto setError = reinterpret_cast<void (*)(const char16_t *)>(dlsym(lib, "GreeterSetError"));
    ASSERT_NE(setError, nullptr);
    setError(u"from the library");
    IErrorInfo *info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    com::Bstr text;
    info->GetDescription(text.out());
    EXPECT_EQ(text.text(), "from the library");
    info->Release();
    dlclose(lib);
}

} // namespace
