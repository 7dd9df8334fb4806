#pragma once
// A password sent by a browser on another machine, checked behind the
// sign-in throttle: one check at a time, each address and all of them
// together held back after wrong ones. The guest password and a share
// link's password go through the same door.

#include <string>

#include "gallery/Site.h"

namespace velto {

enum class PasswordVerdict { kRight, kWrong, kWait };

struct PasswordCheck {
  PasswordVerdict verdict = PasswordVerdict::kWrong;
  std::string message;  // for the form, when it is not right
};

// what names the door in the log ("Sign-in").
PasswordCheck CheckPasswordThrottled(const CSite& site, const std::string& address, const std::string& hash,
                                     const std::string& password, const std::string& what);

}  // namespace velto
