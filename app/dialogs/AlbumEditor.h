#pragma once
// What the album editor does with its three texts: the proposed name after
// a folder was chosen, the checks on OK, and the catalogue call that
// creates or changes the album.

#include <string>

namespace velto {

class CCatalog;
class CPrompt;

enum class AlbumField { None, Folder, Name };

class CAlbumEditor {
 public:
  // lastFolder: the folder last chosen in a folder browser, kept by the
  // editor's owner for the editors after it; the next browser starts there.
  CAlbumEditor(CCatalog& catalog, std::string& lastFolder) : m_catalog(catalog), m_lastFolder(lastFolder) {}
  virtual ~CAlbumEditor() = default;

  // The folder browser returned path: it becomes the folder and the last
  // folder, and names the album when no name was typed yet.
  void FolderChosen(const std::string& path);

  enum class Outcome { Stay, Accepted, Cancelled };
  // Checks the texts, then creates (empty m_strId) or changes the album.
  // Stay leaves the dialog open with FocusField() to be focused.
  Outcome OnOK(CPrompt& prompt);
  AlbumField FocusField() const { return m_focus; }
  const std::string& LastFolder() const { return m_lastFolder; }

  std::string m_strFolder;
  std::string m_strAlias;
  std::string m_strDescript;
  std::string m_strId;  // the album being edited; empty when creating

 private:
  bool KeepsItsName(const std::string& name) const;
  bool ValidateField(AlbumField field, const char* label, const std::string& value, std::size_t maximum, bool required,
                     CPrompt& prompt);

  CCatalog& m_catalog;
  std::string& m_lastFolder;
  AlbumField m_focus = AlbumField::None;
};

// The name the editor proposes for a folder: the text after the last path
// separator, or for a drive's root ("C:\") its letter; empty when neither.
std::string ProposedAlbumName(const std::string& path);

// The first of the characters an album name may not hold, or 0.
char ForbiddenAlbumNameCharacter(const std::string& name);

}  // namespace velto
