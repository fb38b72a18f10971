// Module lock count and the path of the loaded file.
#include "platform/com/ComModule.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace com {

ComModule &ComModule::instance()
{
    static ComModule module;
    return module;
}

QString ComModule::pathOf(const void *address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    const QFileInfo file(QString::fromLocal8Bit(info.dli_fname));
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

} // namespace com
