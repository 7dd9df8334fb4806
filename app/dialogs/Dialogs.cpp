/*
 * Runs each dialog modally from objects on the stack and reports to the caller what has to be
 * refreshed. The logic object is built from the application's members and declared before the
 * dialog that holds a reference to it, so it is destroyed after the dialog. The album and music
 * functions ignore the result of exec and return m_bChanged, which the logic settles while the
 * dialog closes.
 */
#include "app/dialogs/Dialogs.h"

#include "app/VeltoApp.h"
#include "app/dialogs/AboutDlg.h"
#include "app/dialogs/AlbumListDlg.h"
#include "app/dialogs/AlbumManager.h"
#include "app/dialogs/MusicDlg.h"
#include "app/dialogs/MusicListEditor.h"
#include "app/dialogs/ShareLinkManager.h"
#include "app/dialogs/ShareLinksDlg.h"
#include "app/dialogs/WebShareDlg.h"
#include "app/dialogs/WebShareSetting.h"

namespace velto {

bool RunAlbumManager(CVeltoApp& app, QWidget* parent) {
  // The dialog's fills reload the application's album list cache.
  CAlbumManager manager(app.m_catalog, app.AlbumList(), app.m_config, app.m_strLastAlbumFolder);
  CAlbumListDlg dialog(manager, parent);
  dialog.exec();
  return manager.m_bChanged;
}

bool RunBackgroundMusic(CVeltoApp& app, QWidget* parent) {
  CMusicListEditor editor(app.m_config, app.m_strHome);
  CMusicDlg dialog(editor, parent);
  dialog.exec();
  return editor.m_bChanged;
}

bool RunWebShare(CVeltoApp& app, QWidget* parent) {
  CWebShareSetting setting(app.m_config, app.m_strHostAddress, app.SharePort());
  CWebShareDlg dialog(setting, parent);
  // Here the result of exec counts, so leaving the dialog without accepting it returns false.
  return dialog.exec() == QDialog::Accepted;
}

void RunShareLinks(CVeltoApp& app, QWidget* parent) {
  CShareLinkManager manager(app.m_catalog, app.m_strHostAddress, app.SharePort());
  CShareLinksDlg dialog(manager, parent);
  dialog.exec();
}

void RunAbout(QWidget* parent) {
  CAboutDlg dialog(parent);
  dialog.exec();
}

}  // namespace velto
