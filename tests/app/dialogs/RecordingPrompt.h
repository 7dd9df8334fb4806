#pragma once
// A prompt that records what the dialogs' logic shows and answers every
// question with the answer it was given.

#include <string>
#include <vector>

#include "app/dialogs/Prompt.h"

namespace velto::test {

class RecordingPrompt : public CPrompt {
 public:
  struct Message {
    std::string icon;  // "information", "error" or "question"
    std::string text;
  };

  explicit RecordingPrompt(bool answerYes = true) : m_bAnswerYes(answerYes) {}

  void Inform(const std::string& text) override { messages.push_back({"information", text}); }
  void ShowError(const std::string& text) override { messages.push_back({"error", text}); }
  bool AskYesNo(const std::string& text) override {
    messages.push_back({"question", text});
    return m_bAnswerYes;
  }

  std::vector<Message> messages;

 private:
  bool m_bAnswerYes;
};

}  // namespace velto::test
