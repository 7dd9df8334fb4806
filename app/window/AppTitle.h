#pragma once
// The product's name as the window title and message box caption show it.

namespace velto {

// The first part of the document template's string; the other parts name a
// document type that this program never opens or saves.
inline constexpr const char* kDocumentTemplate =
    "Tessaly Digital Photo Album Manager 1.32\n\nMoravo\n\n\nMoravo.Document\nMoravo Document";
inline constexpr const char* kAppTitle = "Tessaly Digital Photo Album Manager 1.32";

}  // namespace velto
