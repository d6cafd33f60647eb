/*
 * Converts through Qt's local 8-bit encoding; characters it lacks are lost in FromQ.
 */
#include "framework/ui/QtText.h"

namespace kestrel {

QString ToQ(std::string_view text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQ(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

}  // namespace kestrel
