// ESysUtil: registry values through the registry stand-in, and the keys that name programs.
#include "telephony/util/ESysUtil.h"

#include "platform/Registry.h"
#include "telephony/util/AnsiText.h"

#include <cstring>

namespace {

QString Q(const char *text)
{
    // Null becomes the empty string, so each method can pass a null key, name or text straight
    // through.
    return AnsiText::ToQString(text ? text : "");
}

} // namespace

int ESysUtil::DeleteRegValue(platform::Hive root, const char *key, const char *name)
{
    return platform::Registry::deleteValue(root, Q(key), Q(name)) ? 0 : -1;
}

std::uint32_t ESysUtil::ReadRegDword(platform::Hive root, const char *key, const char *name,
                                     std::uint32_t defaultValue)
{
    return platform::Registry::readDword(root, Q(key), Q(name)).value_or(defaultValue);
}

int ESysUtil::WriteRegDword(platform::Hive root, const char *key, const char *name, std::uint32_t value)
{
    // The key is created first so that writing under a new path works; a failure at either step
    // gives -1.
    if (!platform::Registry::createKey(root, Q(key)))
        return -1;
    return platform::Registry::writeDword(root, Q(key), Q(name), value) ? 0 : -1;
}

int ESysUtil::WriteRegString(platform::Hive root, const char *key, const char *name, const char *text)
{
    if (!platform::Registry::createKey(root, Q(key)))
        return -1;
    return platform::Registry::writeString(root, Q(key), Q(name), Q(text)) ? 0 : -1;
}

int ESysUtil::ReadRegString(platform::Hive root, const char *key, const char *name, char *buffer,
                            std::size_t size)
{
    // The buffer is cleared first, so a missing value leaves it empty; a result of 0 therefore
    // covers both a missing and an empty value.
    ESysCopyText(buffer, size, "");
    const auto value = platform::Registry::readString(root, Q(key), Q(name));
    if (!value)
        return 0;
    ESysCopyText(buffer, size, AnsiText::FromQString(*value));
    return buffer ? static_cast<int>(std::strlen(buffer)) : 0;
}

int ESysUtil::DeleteRegKeyTree(platform::Hive root, const char *parent, const char *keyName)
{
    // Parent and key name are joined with a backslash; the deletion's result is ignored, so this
    // returns 0 in every case.
    platform::Registry::deleteKey(root, Q(parent) + QLatin1Char('\\') + Q(keyName));
    return 0;
}

int ESysUtil::AddFirewallException(const char *program, const char *displayName)
{
    static const char *const lists[] = {
        "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\DomainProfile\\"
        "AuthorizedApplications\\List",
        "SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\StandardProfile\\"
        "AuthorizedApplications\\List"};
    // Example: program "/opt/x" and display name "X" give "/opt/x:*:Enabled:X", stored under a
    // value named after the program.
    const std::string entry = std::string(program ? program : "") + ":*:Enabled:" + (displayName ? displayName : "");
    int result = WriteRegString(platform::Hive::Machine, lists[0], program, entry.c_str());
    // The second list is written only when the first succeeded, and the result is that of the last
    // write attempted.
    if (result == 0)
        result = WriteRegString(platform::Hive::Machine, lists[1], program, entry.c_str());
    return result;
}

int ESysUtil::SetMuiCacheName(const char *displayText) const
{
    const std::string module = GetModulePath();
    // The module path serves as the value name and the display text as its data.
    return WriteRegString(platform::Hive::User, "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache",
                          module.c_str(), displayText);
}

int ESysUtil::GetShellFolder(char *buffer, std::size_t size, const char *folderName) const
{
    static const char *const keys[] = {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                                       "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"};
    char found[261];
    for (const char *key : keys) {
        for (platform::Hive root : {platform::Hive::User, platform::Hive::Machine}) {
            // Lookup order: the first key in the user hive, then the machine hive, then the same
            // for the second key; an empty value counts as not found.
            if (ReadRegString(root, key, folderName, found, sizeof found) > 0) {
                std::string folder = found;
                // A trailing '/' is added when missing, e.g. "/home/u/Desktop" becomes
                // "/home/u/Desktop/".
                if (folder.back() != '/')
                    folder += '/';
                ESysCopyText(buffer, size, folder);
                return 1;
            }
        }
    }
    // With no registry entry the module directory is used, and the result is 0 only when that is
    // empty too.
    const std::string dir = GetModuleDir();
    ESysCopyText(buffer, size, dir);
    return dir.empty() ? 0 : 1;
}
