#pragma once
// The product's name as the window title and message box captions show it.

#include <QString>

namespace velto {

// The document template's string. Its first part is the main window's
// title; the other parts name a document type that this program never
// opens or saves.
inline constexpr const char* kDocumentTemplate =
    "Tessaly Digital Photo Album Manager 1.32\n\nMoravo\n\n\nMoravo.Document\nMoravo Document";
inline constexpr const char* kAppTitle = "Tessaly Digital Photo Album Manager 1.32";

inline QString MainWindowTitle() { return QString(kDocumentTemplate).section('\n', 0, 0); }

}  // namespace velto
