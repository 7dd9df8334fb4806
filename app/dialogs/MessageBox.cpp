/*
 * Puts a message in front of the user and turns the button pressed into a bool. The three prompt
 * methods convert their UTF-8 text and go through ShowMessage, which hands the message to a hook
 * when one is set and otherwise blocks in a modal box.
 */
#include "app/dialogs/MessageBox.h"

#include <QMessageBox>

#include "app/window/AppTitle.h"

namespace velto {

namespace {

// A function-local static is built on first use, so a hook can be set even while other statics are
// still being initialised.
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

}  // namespace

void SetMessageHook(MessageHook hook) { Hook() = std::move(hook); }

bool ShowMessage(QWidget* parent, const QString& text, MessageIcon icon) {
  if (Hook()) return Hook()(parent, text, icon);
  const bool question = icon == MessageIcon::Question;
  QMessageBox box(question                           ? QMessageBox::Question
                  : icon == MessageIcon::Information ? QMessageBox::Information
                                                     : QMessageBox::Critical,
                  QString::fromUtf8(kAppTitle), text,
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
  const int answer = box.exec();
  // Escape counts as No on a question and as Ok on a box with that single button, so only a
  // question can give false.
  return answer == (question ? QMessageBox::Yes : QMessageBox::Ok);
}

void CMessageBoxPrompt::Inform(const std::string& text) {
  ShowMessage(m_pParent, QString::fromStdString(text), MessageIcon::Information);
}

void CMessageBoxPrompt::ShowError(const std::string& text) {
  ShowMessage(m_pParent, QString::fromStdString(text), MessageIcon::Error);
}

bool CMessageBoxPrompt::AskYesNo(const std::string& text) {
  return ShowMessage(m_pParent, QString::fromStdString(text), MessageIcon::Question);
}

}  // namespace velto
