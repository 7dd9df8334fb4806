#pragma once
// The web share dialog: the address to give to friends and the switch that
// lets other machines in.

#include <QDialog>

class QCheckBox;

namespace velto {

class CHyperLinkCtrl;
class CWebShareSetting;

// The public service named in the dialog that shows a computer's Internet
// address.
inline constexpr const char kInternetAddressService[] = "https://ifconfig.me/";

class CWebShareDlg : public QDialog {
  Q_OBJECT

 public:
  CWebShareDlg(CWebShareSetting& setting, QWidget* parent = nullptr);

  QCheckBox* Share() const { return m_pShare; }
  CHyperLinkCtrl* Url() const { return m_wndUrl; }

  // OK writes the switch; Escape and the close box write nothing.
  void accept() override;

 private:
  CWebShareSetting& m_setting;
  QCheckBox* m_pShare;
  CHyperLinkCtrl* m_wndUrl;
};

}  // namespace velto
