// Text between the core (8-bit strings in the local encoding, as the file
// system takes them) and Qt.
#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace ustconv {

inline QString ToQString(std::string_view text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

inline std::string ToStdString(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace ustconv
