/*
 * Shows the share links as a table and hands each button's work to CShareLinkManager. The dialog
 * keeps no links of its own: Fill reads them anew and adds one row per link in List's order, and
 * Selected reads them again and takes the link at the selected row's number. That pairing needs
 * Fill neither to sort nor to skip. New and Revoke write at once and then call Fill, which also
 * drops the selection; Copy address and QR code leave the catalogue alone.
 */
#include "app/dialogs/ShareLinksDlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

#include "app/dialogs/MessageBox.h"
#include "app/dialogs/ReportList.h"
#include "app/dialogs/ShareLinkManager.h"
#include "app/dialogs/WebShareDlg.h"

namespace velto {

namespace {

// The expiry choices of the New form, as the manager reads them; the last
// takes a date typed beside it.
const std::pair<const char*, const char*> kExpiries[] = {
    {"Never", ""}, {"1 day", "1d"}, {"1 week", "7d"}, {"1 month", "1m"}, {"On a date", nullptr}};

// The New form; false when it was cancelled. Refused input keeps it open
// with the manager's message.
bool AskNewLink(CShareLinkManager& manager, QWidget* parent) {
  // The form lives on this stack frame and the OK handler captures it and the field pointers by
  // reference. exec returns before they go, so the references hold.
  QDialog form(parent);
  form.setWindowTitle("New Share Link");
  auto* folder = new QLineEdit(&form);
  folder->setPlaceholderText("Album or Album/folder");
  auto* label = new QLineEdit(&form);
  label->setPlaceholderText("Guest");
  auto* expiry = new QComboBox(&form);
  // Items go in by the table's order, as the handler uses currentIndex as an index into kExpiries.
  for (const auto& [text, value] : kExpiries) expiry->addItem(text);
  auto* date = new QLineEdit(&form);
  date->setPlaceholderText("2027-12-31");
  auto* password = new QLineEdit(&form);
  password->setEchoMode(QLineEdit::Password);
  password->setPlaceholderText("none");
  auto* mayAdd = new QCheckBox("May add photos", &form);
  auto* mayDownload = new QCheckBox("May download originals", &form);
  mayDownload->setChecked(true);
  auto* layout = new QFormLayout(&form);
  layout->addRow("Folder:", folder);
  layout->addRow("Label:", label);
  auto* expiryRow = new QHBoxLayout;
  expiryRow->addWidget(expiry);
  expiryRow->addWidget(date);
  layout->addRow("Expires:", expiryRow);
  layout->addRow("Password:", password);
  layout->addRow(mayAdd);
  layout->addRow(mayDownload);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
  layout->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
  // OK leads here and not straight to QDialog::accept, so the form closes with Accepted once the
  // manager has stored the link, and a refusal leaves the fields as typed.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &form, [&] {
    const char* chosen = kExpiries[expiry->currentIndex()].second;
    // The values follow the order of NewShareLink's members; two strings or the two flags swapped
    // would still compile.
    NewShareLink link{folder->text().toStdString(), label->text().toStdString(),
                      chosen ? chosen : date->text().toStdString(), password->text().toStdString(),
                      mayAdd->isChecked(), mayDownload->isChecked()};
    ShareLinkRow made;
    std::string message;
    if (manager.Add(link, std::time(nullptr), made, message)) {
      form.accept();
    } else {
      ShowMessage(&form, QString::fromStdString(message), MessageIcon::Error);
    }
  });
  return form.exec() == QDialog::Accepted;
}

}  // namespace

// The fractions add up to 16/16, so the columns fill the width the list shares out: of 640 pixels
// Label gets 120 and Folder 160. Fill must give its cells in this order.
CShareLinksDlg::CShareLinksDlg(CShareLinkManager& manager, QWidget* parent)
    : QDialog(parent),
      m_manager(manager),
      m_wndList(new CReportList({{"Label", 3, 16}, {"Folder", 4, 16}, {"Expires", 3, 16}, {"Password", 2, 16},
                                 {"May add", 2, 16}, {"Last used", 2, 16}},
                                QAbstractItemView::SingleSelection, this)) {
  setWindowTitle("Share Links");
  resize(720, 360);
  auto* buttons = new QVBoxLayout;
  const std::pair<const char*, void (CShareLinksDlg::*)()> actions[] = {
      {"&New...", &CShareLinksDlg::OnNew}, {"&Copy address", &CShareLinksDlg::OnCopy},
      {"&QR code", &CShareLinksDlg::OnQrCode}, {"&Revoke", &CShareLinksDlg::OnRevoke}};
  for (const auto& [text, slot] : actions) {
    auto* button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, slot);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  auto* close = new QPushButton("Close", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_wndList, 1);
  layout->addLayout(buttons);
  Fill();
}

void CShareLinksDlg::Fill() {
  std::string message;
  // Taken once, so the rows are all judged at the same moment.
  const std::time_t now = std::time(nullptr);
  std::vector<QStringList> rows;
  for (const ShareLinkRow& link : m_manager.List(message)) {
    rows.push_back({QString::fromStdString(link.label), QString::fromStdString(m_manager.FolderText(link)),
                    QString::fromStdString(CShareLinkManager::ExpiryText(link, now)),
                    link.passwordHash.empty() ? "No" : "Yes", link.mayAdd ? "Yes" : "No",
                    QString::fromStdString(CShareLinkManager::LastUsedText(link))});
  }
  // The table is replaced before a message appears, so after a failed read the box stands over an
  // empty list rather than old rows.
  m_wndList->ShowRows(rows, QIcon(), -1, {});
  if (!message.empty()) ShowMessage(this, QString::fromStdString(message), MessageIcon::Error);
}

bool CShareLinksDlg::Selected(ShareLinkRow& link) {
  const std::vector<int> selected = m_wndList->SelectedRows();
  std::string message;
  const std::vector<ShareLinkRow> links = m_manager.List(message);
  // The list may be shorter than when the table was filled, or empty after a failed read; a row
  // past its end counts as none selected.
  if (selected.empty() || selected.front() >= static_cast<int>(links.size())) return false;
  link = links[static_cast<std::size_t>(selected.front())];
  return true;
}

void CShareLinksDlg::OnNew() {
  if (AskNewLink(m_manager, this)) Fill();
}

void CShareLinksDlg::OnCopy() {
  ShareLinkRow link;
  if (Selected(link)) QGuiApplication::clipboard()->setText(QString::fromStdString(m_manager.Address(link)));
}

void CShareLinksDlg::OnQrCode() {
  ShareLinkRow link;
  if (!Selected(link)) return;
  const std::string address = m_manager.Address(link);
  QDialog shown(this);
  shown.setWindowTitle(QString::fromStdString(link.label));
  auto* layout = new QVBoxLayout(&shown);
  auto* code = new QLabel(&shown);
  // If the address fits no code, the image is null and this label stays blank, while the text
  // below still gives the address.
  code->setPixmap(QPixmap::fromImage(QrImage(address, 6)));
  layout->addWidget(code);
  auto* text = new QLabel(QString::fromStdString(address), &shown);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(text);
  shown.exec();
}

void CShareLinksDlg::OnRevoke() {
  ShareLinkRow link;
  // Selected has just read the link anew, so a link revoked elsewhere since the last Fill is left
  // alone.
  if (!Selected(link) || link.revoked) return;
  std::string message;
  if (!m_manager.Revoke(std::to_string(link.id), message))
    ShowMessage(this, QString::fromStdString(message), MessageIcon::Error);
  // Runs after a failure too, so that the table is read from the catalogue again.
  Fill();
}

}  // namespace velto
