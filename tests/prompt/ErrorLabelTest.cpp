// The prompts' error line stays readable in a light and a dark theme, also
// when the theme changes while it shows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "framework/ui/prompt/CErrorLabel.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

TEST(ErrorLabel, ItsRedReadsWellOnALightAndADarkWindow) {
    const QPalette saved = QApplication::palette();
    QWidget dialog;
    CErrorLabel label(&dialog);
    label.Show(QStringLiteral("The data source name is missing."));
    for (const QPalette& theme : {saved, DarkPalette(), saved}) {
        QApplication::setPalette(theme);  // as the desktop changes its theme
        QCoreApplication::processEvents();
        const QColor text = label.palette().color(QPalette::WindowText);
        const QColor window = label.palette().color(QPalette::Window);
        EXPECT_EQ(window, theme.color(QPalette::Window));
        EXPECT_GE(ContrastRatio(text, window), 4.5) << text.name().toStdString();
        EXPECT_GT(text.red(), text.green());  // still a red
    }
    QApplication::setPalette(saved);
}
