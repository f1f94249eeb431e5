// Text between the core (8-bit strings as the file layer takes them: the
// local encoding on POSIX systems, UTF-8 on Windows, whose file layer
// speaks UTF-16 to the system) and Qt.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace ustconv {

inline QString ToQString(std::string_view text) {
#ifdef _WIN32
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
#else
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
#endif
}

inline std::string ToStdString(const QString& text) {
#ifdef _WIN32
  return text.toUtf8().toStdString();
#else
  return QFile::encodeName(text).toStdString();
#endif
}

}  // namespace ustconv
