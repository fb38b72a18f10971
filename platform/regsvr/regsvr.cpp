// ardena-regsvr: registers (or with /u unregisters) an in-process COM library in the
// machine hive of the registry stand-in, as the system's own registration tool does.
//   ardena-regsvr [/u] <library path>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool unregister = !args.isEmpty() && args.first().compare(QLatin1String("/u"), Qt::CaseInsensitive) == 0;
    if (unregister)
        args.removeFirst();
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: ardena-regsvr [/u] <library path>\n");
        return 2;
    }
    // The registry keeps absolute paths only, so register the library where it is.
    const QString path = QFileInfo(args.first()).absoluteFilePath();
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), dlerror());
        return 1;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<std::int32_t (*)()>(dlsym(library, entry));
    if (!call) {
        std::fprintf(stderr, "%s has no %s\n", qPrintable(path), entry);
        return 1;
    }
    const std::int32_t result = call();
    if (result < 0) {
        std::fprintf(stderr, "%s of %s failed: 0x%08x\n", entry, qPrintable(path), unsigned(result));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, qPrintable(path));
    return 0;
}
