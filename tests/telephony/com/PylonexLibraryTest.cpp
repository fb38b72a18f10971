// The shared library: registration keys, class objects, creation by ProgID and the Application's ABI.
#include "platform/Registry.h"
#include "platform/com/ComLibrary.h"
#include "platform/com/Guid.h"
#include "platform/com/TypeLibrary.h"
#include "tests/telephony/com/AbiCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <optional>
#include <thread>

using namespace abicheck;
using platform::Hive;
using platform::Registry;

namespace {

// Prefix of the class keys under the machine hive; every lookup below appends to it.
const QString kClasses = "Software\\Classes\\";

// Each test gets registry hives in its own temporary directory, the library loaded with
// RTLD_LOCAL, and a QCoreApplication.
class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The hive variables point into dir, so registration writes files that disappear with the
        // fixture.
        qputenv("ARDENA_MACHINE_HIVE", QFile::encodeName(dir.filePath("machine.reg")));
        qputenv("ARDENA_USER_HIVE", QFile::encodeName(dir.filePath("user.reg")));
        lib = dlopen(PYLONEX_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        // qt is declared after argc and argv, so it is destroyed before the arguments it keeps.
        qt.emplace(argc, argv); // an Application needs one
    }
    // Casts the named export of a loaded library to the function type F.
    template <class F> F entry(void *handle, const char *name) { return reinterpret_cast<F>(dlsym(handle, name)); }
    HRESULT registerAt(void *handle) { return entry<HRESULT (*)()>(handle, "DllRegisterServer")(); }
    QString value(const QString &key, const QString &name = QString())
    {
        return Registry::readString(Hive::Machine, kClasses + key, name).value_or("<none>");
    }

    QTemporaryDir dir;
    void *lib = nullptr;
    int argc = 1;
    char name[5] = "test";
    char *argv[2] = {name, nullptr};
    // Optional so that a test can destroy it and build it again.
    std::optional<QCoreApplication> qt;
};

TEST_F(Library, RegistrationWritesAndRemovesTheClassKeys)
{
    ASSERT_EQ(registerAt(lib), S_OK);
    const QString app = "CLSID\\{25462ED6-6DE2-455F-80E9-E3CE0273E586}";
    EXPECT_EQ(value("Pylonex.Application"), "Application Class");
    // CurVer leads from the version-independent ProgID to the versioned one, whose CLSID key leads
    // to the class.
    EXPECT_EQ(value("Pylonex.Application\\CurVer"), "Pylonex.Application.1");
    EXPECT_EQ(value("Pylonex.Application.1\\CLSID"), "{25462ED6-6DE2-455F-80E9-E3CE0273E586}");
    EXPECT_EQ(value(app), "Application Class");
    EXPECT_EQ(value(app + "\\ProgID"), "Pylonex.Application.1");
    EXPECT_EQ(value(app + "\\VersionIndependentProgID"), "Pylonex.Application");
    // Programmable is checked for existence only; it carries no value.
    EXPECT_TRUE(Registry::keyExists(Hive::Machine, kClasses + app + "\\Programmable"));
    EXPECT_EQ(value(app + "\\InprocServer32"), QFileInfo(PYLONEX_PATH).canonicalFilePath());
    EXPECT_EQ(value(app + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(value(app + "\\TypeLib"), "{BCD5CC20-3E88-42B4-975B-926AB99D3E47}");
    EXPECT_EQ(value("CLSID\\{DF5AA221-54E4-4A1E-8ADA-9D5FCBB0EA77}\\ProgID"), "Pylonex.Calls.1");
    EXPECT_EQ(value("Pylonex.RemoteContact.1"), "RemoteContact Class");
    // These names must not be registered at all.
    EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + "Pylonex.CallInformation"));
    EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + "Pylonex.User.1"));
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(u"Pylonex.Application", &clsid), S_OK);
    EXPECT_EQ(com::guidToString(clsid), "{25462ED6-6DE2-455F-80E9-E3CE0273E586}");

    EXPECT_EQ(entry<HRESULT (*)()>(lib, "DllUnregisterServer")(), S_OK);
    // Both the plain and the ".1" ProgID of all six classes must be gone.
    for (const char *name : {"Application", "RemoteContact", "Line", "Lines", "Call", "Calls"}) {
        EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + "Pylonex." + name));
        EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + "Pylonex." + name + ".1"));
    }
    EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + app));
    // The shared CLSID key stays; only this library's subkeys are removed.
    EXPECT_TRUE(Registry::keyExists(Hive::Machine, kClasses + "CLSID"));
    // A second unregister with nothing left still succeeds.
    EXPECT_EQ(entry<HRESULT (*)()>(lib, "DllUnregisterServer")(), S_OK); // nothing left to remove
}

TEST_F(Library, APathWithAnApostropheRegistersAndLoads)
{
    QDir(dir.path()).mkdir("it's here");
    const QString copy = dir.filePath("it's here/libPylonex.so");
    // A second copy of the library, in a directory whose name holds an apostrophe.
    ASSERT_TRUE(QFile::copy(PYLONEX_PATH, copy));
    void *other = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(other, nullptr);
    // Registering from the copy rewrites InprocServer32 to the copy's path.
    ASSERT_EQ(registerAt(other), S_OK);
    EXPECT_EQ(value("CLSID\\{25462ED6-6DE2-455F-80E9-E3CE0273E586}\\InprocServer32"), QFileInfo(copy).canonicalFilePath());
    IUnknown *app = nullptr;
    ASSERT_EQ(com::createByProgId("Pylonex.Application", IID_IUnknown, reinterpret_cast<void **>(&app)), S_OK);
    // The live object keeps the copy, not the first loaded library, from unloading, so creation by
    // ProgID loaded the copy.
    EXPECT_EQ(entry<HRESULT (*)()>(other, "DllCanUnloadNow")(), S_FALSE);
    app->Release();
    EXPECT_EQ(entry<HRESULT (*)()>(other, "DllCanUnloadNow")(), S_OK);
}

TEST_F(Library, OnlyApplicationHasAClassObject)
{
    auto get = entry<HRESULT (*)(REFCLSID, REFIID, void **)>(lib, "DllGetClassObject");
    // out points at itself, a non-null value that the failing call must reset to null.
    void *out = &out;
    EXPECT_EQ(get(CLSID_Line, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(get(CLSID_Application, IID_IClassFactory, nullptr), E_POINTER);
    IClassFactory *factory = nullptr;
    ASSERT_EQ(get(CLSID_Application, IID_IClassFactory, reinterpret_cast<void **>(&factory)), S_OK);
    // The factory is passed as its own outer; a non-null outer is refused.
    IUnknown *outer = factory, *made = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void **>(&made)), CLASS_E_NOAGGREGATION);
    auto canUnload = entry<HRESULT (*)()>(lib, "DllCanUnloadNow");
    EXPECT_EQ(canUnload(), S_OK); // the cached class object does not hold the library
    factory->LockServer(1);
    // A lock holds the library until it is released.
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(0);
    factory->Release();
}

// Without the event loop's application object no event could ever arrive:
// creation says so instead of handing out an Application that never hears.
TEST_F(Library, WithoutQCoreApplicationCreationFailsSayingWhy)
{
    // Registration works without a QCoreApplication; only creation needs one.
    qt.reset();
    ASSERT_EQ(registerAt(lib), S_OK);
    IApplication *app = nullptr;
    EXPECT_EQ(com::createByProgId("Pylonex.Application", IID_IApplication, reinterpret_cast<void **>(&app)), E_FAIL);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(takeErrorText(), "The event window could not be created: the program has no QCoreApplication.");
    // The failed creation leaves nothing that holds the library.
    EXPECT_EQ(entry<HRESULT (*)()>(lib, "DllCanUnloadNow")(), S_OK);

    // With one, but on a thread that runs no event loop: the timer cannot tick there.
    qt.emplace(argc, argv);
    HRESULT hr = S_OK;
    QString text;
    // The error text is taken on the worker thread, because the error object belongs to the thread
    // that set it; join comes before hr and text are read.
    std::thread([&] {
        hr = com::createByProgId("Pylonex.Application", IID_IApplication, reinterpret_cast<void **>(&app));
        text = takeErrorText();
    }).join();
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(text, "The reconnect timer could not be started: the creating thread runs no Qt event loop.");
}

TEST_F(Library, ApplicationSlotsMatchInvokeByName)
{
    ASSERT_EQ(registerAt(lib), S_OK);
    IApplication *app = nullptr;
    ASSERT_EQ(com::createByProgId("Pylonex.Application", IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
    com::Bstr host(QStringLiteral("127.0.0.1")), user(QStringLiteral("ann")), pass(QStringLiteral("pw"));
    VARIANT port = variantOf(LONG(9));
    // Without a server every Connect fails the same way; members in their table order.
    check(app, {method("Connect", 7), method("Dispose", 8),
                {"SetServer",
                 {variantOf("127.0.0.1"), port},
                 [&](void *o, VARIANT *) { return slot(o, 9, host.get(), LONG(9)); }},
                {"SetLogin",
                 {variantOf("ann"), variantOf("pw")},
                 [&](void *o, VARIANT *) { return slot(o, 10, user.get(), pass.get()); }},
                getText("GetNextUserMessage", 11), getObject<ILine>("FirstLine", 12),
                getObject<ILine>("SecondLine", 13), getObject<ILines>("Lines", 14), getLong("UserMessageCount", 15),
                getLong("LastLoginResult", 16)});
    EXPECT_EQ(app->Connect(), E_CONNECTFAILED);
    app->Release();
}

TEST_F(Library, TheRegisteredTypeLibraryLoadsFromTheLibraryFile)
{
    ASSERT_EQ(registerAt(lib), S_OK);
    // The registered version is 1.1, so the request for 1.0 below still finds it, while 1.2 and
    // 2.0 do not.
    const QString libKey = "TypeLib\\{BCD5CC20-3E88-42B4-975B-926AB99D3E47}\\1.1";
    EXPECT_EQ(value(libKey), "Pylonex 1.1.0.2 Type Library");
    EXPECT_EQ(value(libKey + "\\0\\win32"), QFileInfo(PYLONEX_PATH).canonicalFilePath());
    EXPECT_EQ(value(libKey + "\\HELPDIR"), QFileInfo(PYLONEX_PATH).canonicalPath());
    const QString events = "Interface\\{145FDD35-4033-47F1-842C-326D598B697C}";
    EXPECT_EQ(value(events), "_IApplicationEvents");
    EXPECT_EQ(value(events + "\\TypeLib"), "{BCD5CC20-3E88-42B4-975B-926AB99D3E47}");
    EXPECT_EQ(value("Interface\\{8DC1A9DA-C5F2-4ECB-8F74-54B3D22B810D}\\ProxyStubClsid32"),
              "{00020424-0000-0000-C000-000000000046}");

    ITypeLib *typeLib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_PYLONEXLib, 1, 0, 0x409, &typeLib), S_OK);
    com::Bstr name, help;
    typeLib->GetDocumentation(-1, name.out(), help.out(), nullptr, nullptr);
    EXPECT_EQ(name.text(), "PYLONEXLib");
    EXPECT_EQ(help.text(), "Pylonex 1.1.0.2 Type Library");
    // The number of type descriptions the library holds.
    EXPECT_EQ(typeLib->GetTypeInfoCount(), 16u);

    // An object made from the registration describes itself from that library.
    IApplication *app = nullptr;
    ASSERT_EQ(com::createByProgId("Pylonex.Application", IID_IApplication, reinterpret_cast<void **>(&app)), S_OK);
    ITypeInfo *info = nullptr;
    // The object's type information comes from the same loaded library object, not from a second
    // load.
    ASSERT_EQ(app->GetTypeInfo(0, 0, &info), S_OK);
    ITypeLib *owner = nullptr;
    info->GetContainingTypeLib(&owner, nullptr);
    EXPECT_EQ(owner, typeLib);
    owner->Release();
    // The class's type information creates it, as the class id does.
    ITypeInfo *coclass = nullptr;
    ASSERT_EQ(typeLib->GetTypeInfoOfGuid(CLSID_Application, &coclass), S_OK);
    IApplication *second = nullptr;
    EXPECT_EQ(coclass->CreateInstance(nullptr, IID_IApplication, reinterpret_cast<void **>(&second)), S_OK);
    ASSERT_NE(second, nullptr);
    second->Release();
    // Interface type information is not a class, so it cannot create.
    EXPECT_EQ(info->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void **>(&second)), TYPE_E_WRONGTYPEKIND);
    coclass->Release();
    info->Release();
    app->Release();
    typeLib->Release();

    ITypeLib *other = nullptr;
    EXPECT_EQ(LoadTypeLib(u"libPylonex.so", &other), TYPE_E_CANTLOADLIBRARY); // never searched for
    EXPECT_EQ(LoadRegTypeLib(LIBID_PYLONEXLib, 1, 2, 0, &other), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(LoadRegTypeLib(LIBID_PYLONEXLib, 2, 0, 0, &other), TYPE_E_LIBNOTREGISTERED);

    EXPECT_EQ(entry<HRESULT (*)()>(lib, "DllUnregisterServer")(), S_OK);
    // After unregistering, even the exact registered version no longer loads.
    EXPECT_EQ(LoadRegTypeLib(LIBID_PYLONEXLib, 1, 1, 0, &other), TYPE_E_LIBNOTREGISTERED);
    EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + "TypeLib\\{BCD5CC20-3E88-42B4-975B-926AB99D3E47}"));
    EXPECT_FALSE(Registry::keyExists(Hive::Machine, kClasses + events));
    // The shared Interface key stays; only this library's interfaces are removed.
    EXPECT_TRUE(Registry::keyExists(Hive::Machine, kClasses + "Interface"));
}

} // namespace
