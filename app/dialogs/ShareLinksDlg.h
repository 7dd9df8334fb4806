#pragma once
// Share > Share Links...: the table of share links (label, folder, expiry,
// password, may add, last used) with New, Copy address, QR code and Revoke.
// What it does is CShareLinkManager's; this is its face.

#include <QDialog>

namespace velto {

class CReportList;
class CShareLinkManager;

class CShareLinksDlg : public QDialog {
  Q_OBJECT

 public:
  CShareLinksDlg(CShareLinkManager& manager, QWidget* parent);

 private:
  void Fill();
  void OnNew();
  void OnCopy();
  void OnQrCode();
  void OnRevoke();
  // The link of the selected row; false when none is selected.
  bool Selected(struct ShareLinkRow& link);

  CShareLinkManager& m_manager;
  CReportList* m_wndList;
};

}  // namespace velto
