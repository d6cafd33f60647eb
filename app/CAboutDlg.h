#pragma once
// The about box (dialog 100): the version in a large serif face and the maker's
// web address as a link. The maker's notice, the further line of description
// and the web address come from the settings, with the template's texts and
// kDefaultWebAddress when none are set.

#include "app/CHyperLink.h"
#include "framework/ui/CDialog.h"

namespace kestrel {

class CAboutDlg : public CDialog {
    Q_OBJECT

public:
    // Settings read by the box (section "About").
    static constexpr const char* kSection = "About";
    static constexpr const char* kNoticeEntry = "Notice";
    static constexpr const char* kDescriptionEntry = "Description";
    static constexpr const char* kWebAddressEntry = "WebAddress";
    static constexpr const char* kDefaultWebAddress = "https://www.larkspur.example";

    CAboutDlg();

    CHyperLink& GetVersionLabel() { return m_version; }
    CHyperLink& GetLink() { return m_link; }

protected:
    bool OnInitDialog() override;

private:
    CHyperLink m_version;  // control 1033
    CHyperLink m_link;     // control 1017
};

}  // namespace kestrel
