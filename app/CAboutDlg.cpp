#include "app/CAboutDlg.h"

#include <QLabel>

#include "framework/ui/CAppSettings.h"
#include "framework/ui/QtText.h"
#include "resources/DialogTemplate.h"

namespace kestrel {

namespace {

// An unnamed static of the template, found by the text the template gives it.
QLabel* FindStatic(QWidget& dialog, const std::string& templateText) {
    const QString text = ToQ(templateText);
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->property("kestrelControlId").toInt() == IDC_STATIC && label->text() == text) {
            return label;
        }
    }
    return nullptr;
}

// Shows the setting section/entry in place of the template's text, when it is set.
void ApplySetting(QWidget& dialog, const std::string& templateText, const char* entry) {
    QLabel* label = FindStatic(dialog, templateText);
    if (label == nullptr) {
        return;
    }
    const std::string value =
        CAppSettings::GetProfileString(CAboutDlg::kSection, entry, templateText);
    label->setText(ToQ(value));
}

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_version.SubclassDlgItem(IDC_VERSION, *this);
    m_link.SubclassDlgItem(IDC_LINK, *this);

    // The template's unnamed statics: the maker's notice (39,115) and the
    // further line of description (41,95).
    for (const CControlTemplate& control : GetDialogTemplate(IDD_ABOUTBOX).controls) {
        if (control.nID != IDC_STATIC || control.kind != ControlKind::Static) {
            continue;
        }
        if (control.x == 39 && control.y == 115) {
            ApplySetting(*this, control.text, kNoticeEntry);
        } else if (control.x == 41 && control.y == 95) {
            ApplySetting(*this, control.text, kDescriptionEntry);
        }
    }

    m_version.ChangeFont("Times New Roman", -1, -1, -1, -1, -1, -1);
    m_version.FitFont(0);

    // The link opens the full address; it shows the address without its scheme.
    std::string target =
        CAppSettings::GetProfileString(kSection, kWebAddressEntry, kDefaultWebAddress);
    std::string shown = target;
    const std::size_t scheme = target.find("://");
    if (scheme != std::string::npos) {
        shown = target.substr(scheme + 3);
    } else {
        target = "https://" + target;
    }
    m_link.SetLink(shown, target.c_str());
    return true;  // the focus goes to OK, the only tab stop
}

}  // namespace kestrel
