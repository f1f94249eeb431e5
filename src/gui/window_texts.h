// Texts shared by several windows.
#pragma once

#include <QString>

namespace ustconv {

// The main window's caption, which also captions the message boxes.
inline const QString kApplicationTitle = QStringLiteral("ASCII Halcyon R8 Quill");

}  // namespace ustconv
