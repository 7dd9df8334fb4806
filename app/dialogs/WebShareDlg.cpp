/*
 * Lets the user choose what the web gallery shares, and draws QR codes for this dialog and the
 * share links dialog. The constructor fills the fields from CWebShareSetting; after that, edits
 * stay in the widgets until accept writes them. m_bChanging and the password check box together
 * decide, in UpdatePasswordField, whether a new password may be typed. accept checks the map
 * address before its first write, then deals with the password, the positions and, last, the share
 * switch.
 */
#include "app/dialogs/WebShareDlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/QrCode.h"
#include "app/dialogs/DialogTexts.h"
#include "app/dialogs/MessageBox.h"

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

// Light modules kept free on each side, as scanners need the margin to find the code.
constexpr int kQuietModules = 4;

}  // namespace

QImage QrImage(const std::string& text, int scale) {
  QrMatrix matrix;
  if (!EncodeQr(text, matrix)) return {};
  // A code of 21 modules at scale 3 gives (21 + 8) * 3 = 87 pixels a side; its first module starts
  // at pixel 12 and its last ends at pixel 74, which leaves 12 pixels on either side.
  const int side = (matrix.size + 2 * kQuietModules) * scale;
  QImage image(side, side, QImage::Format_RGB32);
  // Light modules and the margin come from this fill; the loops paint the dark ones.
  image.fill(Qt::white);
  for (int y = 0; y < matrix.size; ++y) {
    for (int x = 0; x < matrix.size; ++x) {
      if (!matrix.IsDark(x, y)) continue;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
          image.setPixel((x + kQuietModules) * scale + dx, (y + kQuietModules) * scale + dy, qRgb(0, 0, 0));
    }
  }
  return image;
}

CWebShareDlg::CWebShareDlg(CWebShareSetting& setting, QWidget* parent)
    : QDialog(parent),
      m_setting(setting),
      m_pShare(new QCheckBox("Share my photo album to Web.", this)),
      m_wndUrl(new CHyperLinkCtrl(QString(), this)),
      m_pQrCode(new QLabel(this)),
      m_pRequirePassword(new QCheckBox(kRequirePasswordText, this)),
      m_pPassword(new QLineEdit(this)),
      m_pChange(new QPushButton(kChangePasswordText, this)),
      m_pRemoteSeesPosition(new QCheckBox(kRemoteSeesPositionText, this)),
      m_pMapUrl(new QLineEdit(this)) {
  setWindowTitle("Web Share");
  // The phone gallery's address, the same as the QR code's.
  const QString url = QString::fromStdString(m_setting.ViewUrl());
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

  // A phone's camera reads the gallery's address from the screen.
  m_pQrCode->setPixmap(QPixmap::fromImage(QrImage(m_setting.ViewUrl(), 3)));
  m_pQrCode->setAlignment(Qt::AlignCenter);
  m_pQrCode->setToolTip(QString::fromStdString(m_setting.ViewUrl()));

  m_pPassword->setEchoMode(QLineEdit::Password);
  m_pRequirePassword->setChecked(m_setting.PasswordRequiredAtOpen());
  // A password already set is kept until Change is pressed.
  m_bChanging = !m_setting.PasswordRequiredAtOpen();
  // Connected after setChecked, so setting the first state does not run it while m_bChanging still
  // has its default; the direct call below sets the fields up.
  connect(m_pRequirePassword, &QCheckBox::toggled, this, [this] { UpdatePasswordField(); });
  connect(m_pChange, &QPushButton::clicked, this, [this] {
    // Nothing sets it back: once Change is pressed, OK asks for a new password unless the check
    // box is cleared.
    m_bChanging = true;
    UpdatePasswordField();
    m_pPassword->setFocus();
  });
  auto* passwordRow = new QHBoxLayout;
  passwordRow->addWidget(m_pRequirePassword);
  passwordRow->addWidget(m_pPassword, 1);
  passwordRow->addWidget(m_pChange);
  UpdatePasswordField();

  // Where a photo was taken tells where its owner was: private unless chosen.
  auto* positions = new QGroupBox("Photo positions", this);
  auto* positionsLayout = new QVBoxLayout(positions);
  m_pRemoteSeesPosition->setChecked(m_setting.RemoteSeesPositionAtOpen());
  m_pMapUrl->setText(QString::fromStdString(m_setting.MapUrlAtOpen()));
  // A hint shown while the field is empty, not a value: left alone, the field still gives "".
  m_pMapUrl->setPlaceholderText("https://www.openstreetmap.org/?mlat={lat}&mlon={lon}");
  auto* mapLabel = Text(kMapAddressLabel, positions);
  mapLabel->setBuddy(m_pMapUrl);
  positionsLayout->addWidget(m_pRemoteSeesPosition);
  positionsLayout->addWidget(mapLabel);
  positionsLayout->addWidget(m_pMapUrl);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pShare);
  layout->addWidget(m_wndUrl);
  layout->addWidget(Text("Tells your friend this URL, they can browse your photo album by visiting the URL.", this));
  layout->addWidget(m_pQrCode);
  layout->addLayout(passwordRow);
  layout->addWidget(positions);
  layout->addWidget(note);
  layout->addWidget(ip);
  layout->addStretch(1);
  AddClosingButton(layout, this, "Ok");

  m_pShare->setChecked(m_setting.SharedAtOpen());
  // At least as tall as its fields need: wrapped texts set no minimum height.
  resize(DialogUnitsToPixels(this, 318, 233).expandedTo(sizeHint()));
}

void CWebShareDlg::UpdatePasswordField() {
  const bool required = m_pRequirePassword->isChecked();
  // Three states: box clear, both off; box set with a kept password, Change on; box set while
  // changing, field on. Clearing and setting the box again leaves m_bChanging alone, so a kept
  // password is still kept.
  m_pPassword->setEnabled(required && m_bChanging);
  m_pChange->setEnabled(required && !m_bChanging);
  if (!m_bChanging) m_pPassword->setPlaceholderText("(kept)");
  else m_pPassword->setPlaceholderText(QString());
}

void CWebShareDlg::accept() {
  const std::string mapUrl = m_pMapUrl->text().toStdString();
  // Comes before the password because SetPassword writes at once; the other way round, a refused
  // map address would leave a new password stored while the dialog is still open.
  if (!CWebShareSetting::MapUrlAccepted(mapUrl)) {
    ShowMessage(this, kMapAddressText, MessageIcon::Information);
    m_pMapUrl->setFocus();
    return;
  }
  // With the box set and Change not pressed, neither branch runs and the stored hash stays.
  if (m_pRequirePassword->isChecked() && m_bChanging) {
    std::string message;
    if (!m_setting.SetPassword(m_pPassword->text().toStdString(), message)) {
      ShowMessage(this, QString::fromStdString(message), MessageIcon::Information);
      m_pPassword->setFocus();
      return;
    }
  } else if (!m_pRequirePassword->isChecked() && m_setting.PasswordRequiredAtOpen()) {
    m_setting.ClearPassword();
  }
  m_pPassword->clear();
  std::string message;
  // The address has passed its check, so what can still fail is the write. That is reported, and
  // the dialog goes on to store the switch and close.
  if (!m_setting.SetPositions(mapUrl, m_pRemoteSeesPosition->isChecked(), message))
    ShowMessage(this, QString::fromStdString(message), MessageIcon::Information);
  // Last, so that password and positions have been dealt with before others are let in.
  m_setting.Accept(m_pShare->isChecked());
  QDialog::accept();
}

}  // namespace velto
