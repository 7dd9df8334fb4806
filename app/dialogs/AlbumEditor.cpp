#include "app/dialogs/AlbumEditor.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/dialogs/DialogTexts.h"
#include "app/dialogs/Prompt.h"
#include "catalogue/Catalog.h"
#include "platform/AsciiCase.h"

namespace velto {

namespace {

constexpr std::size_t kFolderMaximum = 255;
constexpr std::size_t kNameMaximum = 30;
constexpr std::string_view kForbiddenInName = "\\/:*?<>\"'|#,;&";

std::string WithoutTrailingBlanks(const std::string& text) {
  std::size_t end = text.find_last_not_of(" \t");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// A label's text without its closing colon.
std::string LabelName(const char* label) {
  std::string name = label;
  if (!name.empty()) name.pop_back();
  return name;
}

std::string Formatted(const char* format, const std::string& text) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text.c_str());
  return buffer;
}

std::string Formatted(const char* format, const std::string& text, int number) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text.c_str(), number);
  return buffer;
}

}  // namespace

std::string ProposedAlbumName(const std::string& path) {
  std::size_t separator = path.find_last_of("/\\");
  if (separator != std::string::npos && separator + 1 < path.size()) return path.substr(separator + 1);
  if (path.find(':') != std::string::npos) return path.substr(0, 1);
  return {};
}

char ForbiddenAlbumNameCharacter(const std::string& name) {
  std::size_t at = name.find_first_of(kForbiddenInName);
  return at == std::string::npos ? '\0' : name[at];
}

void CAlbumEditor::FolderChosen(const std::string& path) {
  if (path.empty()) return;
  m_lastFolder = path;
  m_strFolder = path;
  if (m_strAlias.empty()) m_strAlias = ProposedAlbumName(path);
}

bool CAlbumEditor::ValidateField(AlbumField field, const char* label, const std::string& value, std::size_t maximum,
                                 bool required, CPrompt& prompt) {
  const std::string checked = WithoutTrailingBlanks(value);
  if (required && checked.empty()) {
    prompt.Inform(Formatted(kSpecifyValidText, AsciiLower(LabelName(label))));
    m_focus = field;
    return false;
  }
  // Bytes, not characters: the album list keeps at most this many bytes,
  // and a longer name would be cut there and no longer match the catalogue.
  if (checked.size() > maximum) {
    prompt.Inform(Formatted(kMaxLengthText, LabelName(label), static_cast<int>(maximum)));
    m_focus = field;
    return false;
  }
  return true;
}

// An album already of that name keeps its addresses: an alias wins over
// the phone gallery, which it hides.
bool CAlbumEditor::KeepsItsName(const std::string& name) const {
  if (m_strId.empty()) return false;
  std::vector<FolderRecord> albums;
  std::string error;
  m_catalog.ListAlbums(albums, error);
  for (const FolderRecord& album : albums) {
    if (m_strId == album.f_id) return name == album.f_alias;
  }
  return false;
}

CAlbumEditor::Outcome CAlbumEditor::OnOK(CPrompt& prompt) {
  m_focus = AlbumField::None;
  if (!ValidateField(AlbumField::Folder, kFolderLabel, m_strFolder, kFolderMaximum, true, prompt) ||
      !ValidateField(AlbumField::Name, kAlbumNameLabel, m_strAlias, kNameMaximum, true, prompt)) {
    return Outcome::Stay;
  }
  if (ForbiddenAlbumNameCharacter(m_strAlias) != '\0') {
    prompt.Inform(Formatted(kCanNotIncludeText, LabelName(kAlbumNameLabel)));
    m_focus = AlbumField::Name;
    return Outcome::Stay;
  }

  // Stored without the trailing blanks the checks ignored, so that the name
  // that passed is the name kept, and "Trip " cannot sit beside "Trip".
  const std::string name = WithoutTrailingBlanks(m_strAlias);
  if (EqualsNoCase(name, "view") && !KeepsItsName(name)) {
    prompt.Inform(kViewNameTakenText);
    m_focus = AlbumField::Name;
    return Outcome::Stay;
  }
  const std::string folder = WithoutTrailingBlanks(m_strFolder);
  std::string error;
  const CatalogResult result = m_strId.empty() ? m_catalog.AddAlbum(name, folder, m_strDescript, error)
                                               : m_catalog.ModifyAlbum(m_strId, name, folder, m_strDescript, error);
  if (result == kCatalogOk) return Outcome::Accepted;
  if (error.empty()) return Outcome::Cancelled;
  prompt.ShowError(error);
  m_focus = AlbumField::Name;
  return Outcome::Stay;
}

}  // namespace velto
