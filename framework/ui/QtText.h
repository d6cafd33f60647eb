#pragma once
// The one crossing between Kestrel's texts (std::string in the locale's multibyte
// encoding) and Qt's QString.

#include <QString>
#include <string>
#include <string_view>

namespace kestrel {

QString ToQ(std::string_view text);
std::string FromQ(const QString& text);

}  // namespace kestrel
