/*
 * Gives static access to stored settings, so callers hold no settings object and pass section and
 * entry with each call.
 */
#pragma once
// Kestrel's per-user settings: QSettings("Larkspur", "Kestrel"), read and
// written by section and entry.

#include <QSettings>
#include <memory>
#include <string>

namespace kestrel {

class CAppSettings {
public:
    // These two names decide where the settings are stored; changing either one leaves existing
    // settings behind.
    static constexpr const char* kOrganization = "Larkspur";
    static constexpr const char* kApplication = "Kestrel";

    // The caller owns the returned object, a new one each time.
    static std::unique_ptr<QSettings> Open();

    static int GetProfileInt(const std::string& section, const std::string& entry, int nDefault);
    static void WriteProfileInt(const std::string& section, const std::string& entry, int nValue);
    static std::string GetProfileString(const std::string& section, const std::string& entry,
                                        const std::string& strDefault);
    static void WriteProfileString(const std::string& section, const std::string& entry,
                                   const std::string& value);
};

}  // namespace kestrel
