#pragma once
// How the dialogs' logic talks to the user. The dialogs answer it with
// message boxes; tests answer it directly.

#include <string>

namespace velto {

class CPrompt {
 public:
  virtual ~CPrompt() = default;
  virtual void Inform(const std::string& text) = 0;     // information icon
  virtual void ShowError(const std::string& text) = 0;  // error icon
  // Yes and No with a question icon; true only for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
};

}  // namespace velto
