#pragma once
// The web share dialog: the address to give to friends and the switch that
// lets other machines in.

#include <QDialog>
#include <string>

class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velto {

class CHyperLinkCtrl;
class CWebShareSetting;

// The public service named in the dialog that shows a computer's Internet
// address.
inline constexpr const char kInternetAddressService[] = "https://ifconfig.me/";

// The QR code of text, scale pixels a module, with its quiet zone; a null
// image when the text does not fit a code.
QImage QrImage(const std::string& text, int scale);

class CWebShareDlg : public QDialog {
  Q_OBJECT

 public:
  CWebShareDlg(CWebShareSetting& setting, QWidget* parent = nullptr);

  QCheckBox* Share() const { return m_pShare; }
  CHyperLinkCtrl* Url() const { return m_wndUrl; }
  QLabel* QrCode() const { return m_pQrCode; }
  QCheckBox* RequirePassword() const { return m_pRequirePassword; }
  QLineEdit* Password() const { return m_pPassword; }
  QPushButton* Change() const { return m_pChange; }
  QCheckBox* RemoteSeesPosition() const { return m_pRemoteSeesPosition; }
  QLineEdit* MapUrl() const { return m_pMapUrl; }

  // OK writes the switch, the password and the position settings; Escape
  // and the close box write nothing. A password asked for but not given, or
  // a map address the gallery would not link, keeps the dialog open with
  // nothing written.
  void accept() override;

 private:
  void UpdatePasswordField();

  CWebShareSetting& m_setting;
  QCheckBox* m_pShare;
  CHyperLinkCtrl* m_wndUrl;
  QLabel* m_pQrCode;
  QCheckBox* m_pRequirePassword;
  QLineEdit* m_pPassword;
  QPushButton* m_pChange;
  QCheckBox* m_pRemoteSeesPosition;
  QLineEdit* m_pMapUrl;
  bool m_bChanging = false;  // a new password may be typed
};

}  // namespace velto
