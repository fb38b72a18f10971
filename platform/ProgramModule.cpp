// Modules beside the program, loaded by absolute path: never from a search path.
#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QLibrary>

void *ResolveProgramModule(const QString &name, const char *symbol, QString &error)
{
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/lib") + name + QStringLiteral(".so"));
    if (!module.load()) {
        error = module.errorString();
        return nullptr;
    }
    void *function = reinterpret_cast<void *>(module.resolve(symbol));
    if (!function)
        error = module.errorString();
    return function;
}
