#include "app/dialogs/WebShareDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/controls/HyperLinkCtrl.h"
#include "app/dialogs/ClosingButton.h"
#include "app/dialogs/DialogUnits.h"
#include "app/dialogs/WebShareSetting.h"

namespace velto {

namespace {

QLabel* Text(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

CWebShareDlg::CWebShareDlg(CWebShareSetting& setting, QWidget* parent)
    : QDialog(parent),
      m_setting(setting),
      m_pShare(new QCheckBox("Share my photo album to Web.", this)),
      m_wndUrl(new CHyperLinkCtrl(QString(), this)) {
  setWindowTitle("Web Share");
  const QString url = QString::fromStdString(m_setting.Url());
  m_wndUrl->SetUrl(url);
  m_wndUrl->SetText(url);

  auto* note = new QGroupBox("Note", this);
  auto* noteLayout = new QVBoxLayout(note);
  noteLayout->addWidget(Text("You can share your photo album to Web, your friend can browse your photo album "
                             "through a Web Browser (IE).",
                             note));
  noteLayout->addWidget(Text("Your computer is security; remote user cannot upload file and delete your files.", note));
  auto* ip = new QGroupBox("IP", this);
  auto* ipLayout = new QVBoxLayout(ip);
  ipLayout->addWidget(Text(QString("If your computer is on a LAN or behind a router, the URL may be an internal IP, "
                                   "you need tell the Internet IP to your friend. To find the Internet IP of your "
                                   "computer, please visit: ") +
                               kInternetAddressService,
                           ip));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pShare);
  layout->addWidget(m_wndUrl);
  layout->addWidget(Text("Tells your friend this URL, they can browse your photo album by visiting the URL.", this));
  layout->addWidget(note);
  layout->addWidget(ip);
  layout->addStretch(1);
  AddClosingButton(layout, this, "Ok");

  m_pShare->setChecked(m_setting.SharedAtOpen());
  resize(DialogUnitsToPixels(this, 318, 233));
}

void CWebShareDlg::accept() {
  m_setting.Accept(m_pShare->isChecked());
  QDialog::accept();
}

}  // namespace velto
