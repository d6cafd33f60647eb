/*
 * Reads and writes single settings, each call through a QSettings object of its own that lives
 * until the end of the statement. Its destructor passes changes on to the permanent storage, so no
 * call has to sync.
 */
#include "framework/ui/CAppSettings.h"

#include "framework/ui/QtText.h"

namespace kestrel {

namespace {
// QSettings takes the slash as a group separator, so each section becomes a group.
QString Key(const std::string& section, const std::string& entry) {
    return ToQ(section) + QLatin1Char('/') + ToQ(entry);
}
}  // namespace

std::unique_ptr<QSettings> CAppSettings::Open() {
    return std::make_unique<QSettings>(QString::fromLatin1(kOrganization),
                                       QString::fromLatin1(kApplication));
}

int CAppSettings::GetProfileInt(const std::string& section, const std::string& entry,
                                int nDefault) {
    // The default stands in both for a missing key and for a value that is no integer.
    bool ok = false;
    const int value = Open()->value(Key(section, entry)).toInt(&ok);
    return ok ? value : nDefault;
}

void CAppSettings::WriteProfileInt(const std::string& section, const std::string& entry,
                                   int nValue) {
    Open()->setValue(Key(section, entry), nValue);
}

std::string CAppSettings::GetProfileString(const std::string& section, const std::string& entry,
                                           const std::string& strDefault) {
    const QVariant value = Open()->value(Key(section, entry));
    // Only a missing key gives the default; a stored empty text comes back empty.
    return value.isValid() ? FromQ(value.toString()) : strDefault;
}

void CAppSettings::WriteProfileString(const std::string& section, const std::string& entry,
                                      const std::string& value) {
    Open()->setValue(Key(section, entry), ToQ(value));
}

}  // namespace kestrel
