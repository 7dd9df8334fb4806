#pragma once
// The one place where the desktop side shows a message box. Every box has
// the application's title as its caption. Tests replace the box with a hook
// that records the message and answers it without blocking.

#include <QString>
#include <functional>

#include "app/dialogs/Prompt.h"

class QWidget;

namespace velto {

enum class MessageIcon { Information, Error, Question };

// Shows text with an OK button, or with Yes and No when icon is Question.
// True for OK or Yes.
bool ShowMessage(QWidget* parent, const QString& text, MessageIcon icon);

using MessageHook = std::function<bool(QWidget* parent, const QString& text, MessageIcon icon)>;
// Replaces the message box for every later ShowMessage; an empty hook puts
// the real box back.
void SetMessageHook(MessageHook hook);

// The dialogs' logic talks to the user through message boxes over parent.
class CMessageBoxPrompt : public CPrompt {
 public:
  explicit CMessageBoxPrompt(QWidget* parent) : m_pParent(parent) {}
  void Inform(const std::string& text) override;
  void ShowError(const std::string& text) override;
  bool AskYesNo(const std::string& text) override;

 private:
  QWidget* m_pParent;
};

}  // namespace velto
