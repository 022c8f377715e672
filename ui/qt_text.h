#pragma once
// Engine text (UTF-8 bytes as the file system gave them) to Qt and back.

#include <QString>
#include <string>

namespace duovex {

QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// A tooltip that shows its text as typed, even a path that looks like markup.
QString PlainToolTip(const QString& text);

}  // namespace duovex
